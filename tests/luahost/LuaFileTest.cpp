/*
 * Checks the binary record reader and writer that scripts use, from Lua and in both directions.
 * Values are written one after another without type marks, so a reader has to ask for the same
 * kinds in the same order. The first tests work on bytes in memory, the next on plain and
 * scrambled files, and the last on resources that arrive through a callback some frames later or
 * are cancelled before that.
 */
#include <filesystem>

#include "engine/assets/TextAsset.h"
#include "engine/foundation/SafeFile.h"
#include "engine/render/ImageCodec.h"
#include "luahost/LuaFile.h"
#include "luahost/LuahostTest.h"
#include "luahost/XorCode.h"
#include "pack/BundleWriter.h"

using Tessel::ToBytes;
using Vesk::VeskEngine::Utils::LuaFile;

namespace {

struct Records : LuahostTest {
    Records() {
        lua.Globals().Set("dir", scratch.path().string());
        Run("LuaFile = Vesk.VeskEngine.Utils.LuaFile");
    }
    /// Writes a bundle with these files into the packaged root as "<resPath>.ab".
    void Package(const std::string& resPath, std::vector<VeskPack::SourceFile> files) {
        auto packed = VeskPack::PackBundle(resPath + ".ab", std::move(files));
        const auto path = scratch.path() / "pkg" / (resPath + ".ab");
        std::filesystem::create_directories(path.parent_path());
        // A failed ASSERT returns from Package alone; the test is marked as failed but its body
        // goes on.
        ASSERT_TRUE(Tessel::ReplaceFile(path.string(), packed.bytes, nullptr));
    }
};

}  // namespace

// Pins the bytes themselves, because a writer and reader that share a mistake would still agree
// with each other.
TEST_F(Records, WritesTheDocumentedEncoding) {
    // A nil path writes no file and only hands out the bytes. Numbers are little-endian: -2 as a
    // short is FE FF. A string starts with its length in groups of seven bits, lowest first, the
    // high bit meaning that more follow: 200 gives 72 + 128 = C8 and then 01, so 200 letters take
    // 202 bytes. A single char is plain UTF-8 without a length.
    Run(R"(
        local w = LuaFile.WriteToFile(nil)
        w:WriteInt(1) w:WriteBool(true) w:WriteString("")
        local ok, bytes = w:WriteDone()
        assert(ok and bytes == "\1\0\0\0\1\0", ("%q"):format(bytes))

        w = LuaFile.WriteToFile(nil)
        w:WriteString(("a"):rep(200))
        ok, bytes = w:WriteDone()
        assert(#bytes == 202 and bytes:sub(1, 2) == "\xC8\x01")

        w = LuaFile.WriteToFile(nil)
        w:WriteShort(-2) w:WriteUShort(65535) w:WriteUInt(4294967295) w:WriteFloat(1.5) w:WriteChar(0x4E2D)
        ok, bytes = w:WriteDone()
        assert(bytes == "\xFE\xFF" .. "\xFF\xFF" .. "\xFF\xFF\xFF\xFF" .. "\0\0\xC0\x3F" .. "中", ("%q"):format(bytes))
        assert(not pcall(w.WriteInt, w, 1), "a finished writer takes nothing more")
    )");
}

TEST_F(Records, ReadsBackEveryKindOfValue) {
    // ReadBytes counts bytes but ReadChars counts characters: the 3 read for "ab中" cover five
    // bytes. The end flag is still false before the last string and turns true as soon as that is
    // consumed, without a further read.
    Run(R"(
        local w = LuaFile.WriteToFile(nil)
        w:WriteByte(255) w:WriteBytes("\0raw") w:WriteShort(-32768) w:WriteUShort(40000) w:WriteInt(-7)
        w:WriteUInt(3000000000) w:WriteFloat(0.25) w:WriteDouble(-1e300) w:WriteBool(false) w:WriteChar(0x1F600)
        w:WriteChars("ab中") w:WriteString("héllo")
        local _, bytes = w:WriteDone()

        local r = LuaFile.ReadFromData(bytes)
        assert(r:ReadByte() == 255)
        assert(r:ReadBytes(4) == "\0raw")
        assert(r:ReadShort() == -32768 and r:ReadUShort() == 40000 and r:ReadInt() == -7)
        assert(r:ReadUInt() == 3000000000 and r:ReadFloat() == 0.25 and r:ReadDouble() == -1e300)
        assert(r:ReadBool() == false and r:ReadChar() == 0x1F600)
        assert(r:ReadChars(3) == "ab中")
        assert(not r.fileOver)
        assert(r:ReadString() == "héllo")
        assert(r.fileOver)
        r:ReadDone()
        assert(not pcall(r.ReadByte, r), "a finished reader reads nothing")
    )");
}

TEST_F(Records, ReadingPastTheEndRaisesExceptForBytesAndChars) {
    // A read that fails for want of bytes consumes nothing: after four failed numbers ReadBytes
    // still gets all three bytes. Asking for more bytes or chars than are left gives what there
    // is, and an empty string at the end. A 32-bit length fits in five groups of seven bits, so a
    // sixth is refused. Invalid UTF-8 inside a string is replaced by U+FFFD instead of raising.
    Run(R"(
        local r = LuaFile.ReadFromData("\1\2\3")
        for _, read in ipairs({ "ReadInt", "ReadDouble", "ReadFloat", "ReadUInt" }) do
            local ok, err = pcall(r[read], r)
            assert(not ok and err:find("beyond the end"), read .. ": " .. tostring(err))
        end
        assert(r:ReadBytes(10) == "\1\2\3" and r.fileOver)
        assert(r:ReadBytes(10) == "" and r:ReadChars(2) == "")
        for _, read in ipairs({ "ReadByte", "ReadShort", "ReadBool", "ReadChar", "ReadString" }) do
            assert(not pcall(r[read], r), read)
        end
        assert(not pcall(r.ReadBytes, r, -1))

        -- A length prefix of six bytes, a length past the data, and bytes that are no UTF-8.
        assert(not pcall(function() return LuaFile.ReadFromData("\x80\x80\x80\x80\x80\x01"):ReadString() end))
        assert(not pcall(function() return LuaFile.ReadFromData("\x05ab"):ReadString() end))
        assert(LuaFile.ReadFromData("\x03a\xFFb"):ReadString() == "a\u{FFFD}b")
    )");
}

TEST_F(Records, RefusesTextThatIsNoUtf8) {
    // The whole text is checked before its first byte is stored: "a\xC3" begins with a good
    // letter, yet the writer is still empty at the end. Refused characters are the surrogates D800
    // to DFFF, anything above 10FFFF, and negative numbers.
    Run(R"(
        local w = LuaFile.WriteToFile(nil)
        for _, bad in ipairs({ "\xED\xA0\x80", "\xFF", "a\xC3" }) do
            assert(not pcall(w.WriteString, w, bad), ("%q"):format(bad))
            assert(not pcall(w.WriteChars, w, bad), ("%q"):format(bad))
        end
        for _, bad in ipairs({ 0xD800, 0xDFFF, 0x110000, -1 }) do assert(not pcall(w.WriteChar, w, bad), bad) end
        local ok, bytes = w:WriteDone()
        assert(ok and bytes == "", "nothing was written")
    )");
}

TEST_F(Records, ScrambledFilesReadBackWithTheSameKeyAndColumns) {
    // The folder "sub" does not exist beforehand, so the writer has to make it. WriteDone hands
    // out the scrambled bytes, the same as in the file. Key and column count are not stored with
    // the data: whoever reads must know both, and a wrong key yields wrong values without an
    // error.
    Run(R"(
        local path = dir .. "/sub/record.dat"
        local w = LuaFile.WriteSecretToFile(path, 1234, 3)
        w:WriteInt(42) w:WriteString("secret") w:WriteDouble(2.5)
        local ok, bytes = w:WriteDone()
        assert(ok and LuaFile.Exists(path))
        assert(not bytes:find("secret", 1, true))
        local r = LuaFile.ReadSecretFromFile(path, 1234, 3)
        assert(r:ReadInt() == 42 and r:ReadString() == "secret" and r:ReadDouble() == 2.5 and r.fileOver)
        -- Another key gives other values; nothing notices.
        local other = LuaFile.ReadSecretFromFile(path, 1235, 3)
        assert(other:ReadInt() ~= 42)

        local empty = LuaFile.WriteSecretToFile(dir .. "/empty.dat", 9, 5)
        ok, bytes = empty:WriteDone()
        assert(ok and bytes == "" and LuaFile.ReadFromFile(dir .. "/empty.dat").fileOver)

        assert(not pcall(LuaFile.WriteSecretToFile, nil, 1, 0), "a column count below 1 is refused")
        assert(LuaFile.ReadFromFile(dir .. "/missing.dat") == nil)
        assert(not LuaFile.Exists(dir .. "/missing.dat"))
    )");
}

TEST_F(Records, AFailedWriteStillHandsOutTheBytes) {
    // A plain file occupies the name that the record's folder would need, so the write cannot
    // succeed.
    scratch.Write("taken", "a file where a folder should be");
    Run(R"(
        local w = LuaFile.WriteToFile(dir .. "/taken/record.dat")
        w:WriteByte(7)
        local ok, bytes = w:WriteDone()
        assert(ok == false and bytes == "\7")
    )");
}

TEST_F(Records, LoadsRecordsFromResources) {
    // The integer 42 in little-endian bytes, scrambled with the same key 77 and 2 columns that the
    // Lua call passes.
    auto secret = Vesk::VeskEngine::Utils::XorCode::Encode(Tessel::Bytes{42, 0, 0, 0}, 77, 2);
    Package("data/plain", {{"plain.bytes", Tessel::Bytes{5, 0, 0, 0}}});
    Package("data/secret", {{"secret.bytes", secret}});
    // One opaque red pixel. It loads well, but as a texture and not as a text, which the record
    // loader has to treat like a missing resource.
    Tessel::DecodedImage image{1, 1, {255, 0, 0, 255}};
    Package("data/picture", {{"picture.png", Tessel::EncodePng(image)}});
    Run(R"(
        got = {}
        LuaFile.LoadFromFile("data/plain", function(r) got.plain = r:ReadInt() end)
        LuaFile.LoadSecretFromFile("data/secret", function(r) got.secret = r:ReadInt() end, 77, 2)
        LuaFile.LoadFromFile("data/picture", function(r) got.picture = r == nil end)
        LuaFile.LoadFromFile("data/missing", function(r) got.missing = r == nil end)
    )");
    // The callbacks run during these frames, so the results can only be checked in a second chunk.
    Frames(4);
    Run(R"(
        assert(got.plain == 5 and got.secret == 42, tostring(got.plain) .. " " .. tostring(got.secret))
        assert(got.picture and got.missing, "a texture and a missing resource give nil")
    )");
    // The bytes were copied out: no asset that these loads made is left behind.
    Frames(1);
    EXPECT_TRUE(Tessel::Object::FindObjectsOfType<Tessel::TextAsset>().empty());
}

TEST_F(Records, ADisposedLoadNeverCallsBackAndIsCancelled) {
    // A loader standing in for the resource manager: it answers when the test says.
    std::vector<LuaFile::ResourceLoaded> pending;
    int cancelled = 0;
    // The loader keeps each completion for the test to call and returns the delegate that cancels
    // the load, which here only counts.
    LuaFile::SetResourceLoader(
        LuaFile::ResourceLoader::FromLambda([&](const std::string&, LuaFile::ResourceLoaded done) {
            pending.push_back(std::move(done));
            return Tessel::Delegate<void()>::FromLambda([&cancelled] { ++cancelled; });
        }));
    auto* text = Tessel::Object::New<Tessel::TextAsset>(ToBytes("\1"));
    Run(R"(
        calls = 0
        early = LuaFile.LoadFromFile("a", function() calls = calls + 1 end)
        late = LuaFile.LoadFromFile("b", function(r) calls = calls + 10 * r:ReadByte() end)
        early:Dispose()
    )");
    EXPECT_EQ(cancelled, 1);
    // The cancelled load is answered all the same; its callback must stay silent. The second
    // answer reads the byte 1 and adds 10, so a total of 11 would mean that both had run.
    pending[0](text);
    pending[1](text);
    Run(R"(
        assert(calls == 10, calls)
        late:Dispose()
        assert(calls == 10)
    )");
    EXPECT_EQ(cancelled, 1);  // after completion there is nothing to cancel
    // The loader refers to locals of this test, so it is taken out before they go.
    LuaFile::SetResourceLoader({});
    Tessel::Object::DestroyImmediate(text);
}
