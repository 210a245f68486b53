/*
 * Checks the Lua libraries that the host adds to a script machine, mostly by running Lua chunks
 * whose failed asserts fail the test. JSON, LPeg and sockets get one pass each. The protocol
 * buffer tests use the real protoc as the judge: it compiles the definitions, writes bytes to
 * compare with, and reads back what the library wrote. Their fixture registers the compiled
 * definitions before the test body runs, and leaves them in the Lua global desc for later
 * comparison.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/foundation/SafeFile.h"
#include "luahost/LuaLibraries.h"
#include "luahost/LuahostTest.h"
#include "pack/ScrambledBundle.h"

using namespace Vesk::VeskEngine::Utils;

namespace {

struct Libraries : LuahostTest {
    // The machine is a member of the base fixture, so it already exists here, and the libraries
    // are in place before a derived fixture's constructor runs.
    Libraries() { AddBuiltinLibraries(lua); }
};

/// Runs protoc over the test's definitions; false when it fails.
bool Protoc(const std::string& arguments) {
    // The source folder must be a string literal, as it is joined to the next one by the compiler.
    // The command goes through the shell, so callers can redirect with < and > inside the
    // arguments.
    const std::string command = std::string(VESK_PROTOC) + " -I" + VESK_TEST_SOURCE_DIR "/protos " + arguments;
    return std::system(command.c_str()) == 0;
}

std::string ReadAll(const std::string& path) {
    // Binary mode keeps descriptor sets and messages byte for byte. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST_F(Libraries, JsonReturnsNilAndAMessageInsteadOfRaising) {
    Run(R"(
        local cjson = require "cjson"
        local t = cjson.decode('{"a": [1, 2, {"b": null}], "c": "\\u4e2d"}')
        assert(t.a[2] == 2 and t.a[3].b == cjson.null and t.c == "中")
        assert(cjson.decode(cjson.encode({ x = 1.5 })).x == 1.5)
        local v, err = cjson.decode("{broken")
        assert(v == nil and type(err) == "string", tostring(err))
    )");
}

// The -1 in the pattern demands the end of the text, so "3,,4" fails as a whole instead of
// matching its first number. Port 0 lets the system choose a free port, which getsockname then
// tells. Both socket ends live in one thread: the listening queue lets connect finish before
// accept is called, and the timeouts turn a lost connection into a failure instead of a hang.
TEST_F(Libraries, LpegAndSocketsComeWhenAsked) {
    AddLpeg(lua);
    AddSocket(lua);
    Run(R"(
        local lpeg = require "lpeg"
        local number = lpeg.C(lpeg.R("09") ^ 1) / tonumber
        local list = lpeg.Ct(number * ("," * number) ^ 0) * -1
        local t = list:match("3,14,15")
        assert(t[1] == 3 and t[3] == 15 and list:match("3,,4") == nil)

        local socket = require "socket"
        assert(socket == require "socket.core", "both names open the socket core")
        local server = assert(socket.tcp())
        assert(server:bind("127.0.0.1", 0))
        assert(server:listen(1))
        local _, port = server:getsockname()
        local client = assert(socket.tcp())
        client:settimeout(5)
        server:settimeout(5)
        assert(client:connect("127.0.0.1", port))
        local peer = assert(server:accept())
        assert(client:send("ping\n"))
        assert(peer:receive("*l") == "ping")
        peer:close() client:close() server:close()
    )");
}

struct Protobuf : Libraries {
    Protobuf() {
        const std::string desc = scratch / "game.desc";
        // An EXPECT, because an ASSERT returns from its function and cannot be used in a
        // constructor. Including the imports makes the set complete, so it can be registered on
        // its own.
        EXPECT_TRUE(Protoc("--include_imports --descriptor_set_out=" + desc + " game.proto"));
        lua.Globals().Set("desc", ReadAll(desc));
        Run("pbc = require 'pbc' assert(pbc.register(desc))");
    }
};

TEST_F(Protobuf, EncodesAsProtocDoesAndDecodesWhatItWrites) {
    const std::string theirs = scratch / "theirs.bin", ours = scratch / "ours.bin", text = scratch / "ours.txt";
    // protoc turns the text form of the role into the reference bytes; role.txt and the Lua table
    // below must describe the same values.
    ASSERT_TRUE(Protoc("--encode=game.Role game.proto < " VESK_TEST_SOURCE_DIR "/protos/role.txt > " + theirs));
    lua.Globals().Set("theirs", ReadAll(theirs));
    // The values sit at the edges of their types. The gold is 2^64 - 1, which no signed Lua
    // integer holds, so it travels as decimal text. The token is 2^53 + 1, which would become
    // 9007199254740992 if it passed through a double. An enumeration value may be given by name or
    // number but comes back by name: history goes in with 2 and comes out with "MAGE".
    Run(R"(
        local role = {
            name = "hero", exp = math.mininteger, gold = "18446744073709551615", delta = -5, job = "MAGE",
            items = { { id = 1, count = 3, blob = "\0\255" }, { id = 2 } }, skills = { 4, 5, 6 },
            stats = { str = 10 }, home = { x = 3 }, speed = 1.5, online = true, token = 9007199254740993,
            history = { "WARRIOR", 2 },
        }
        ours = assert(pbc.encode("game.Role", role))
        assert(ours == theirs, "the same bytes as protoc's")

        local r = assert(pbc.decode("game.Role", theirs))
        assert(r.name == "hero" and r.exp == math.mininteger and r.gold == "18446744073709551615")
        assert(r.delta == -5 and r.job == "MAGE" and r.speed == 1.5 and r.online == true)
        assert(r.token == 9007199254740993 and math.type(r.token) == "integer")
        assert(#r.items == 2 and r.items[1].blob == "\0\255" and r.items[1].count == 3)
        assert(r.items[2].id == 2 and r.items[2].count == nil, "fields the bytes lack stay unset")
        assert(#r.skills == 3 and r.skills[3] == 6 and r.stats.str == 10 and r.home.x == 3)
        assert(r.history[1] == "WARRIOR" and r.history[2] == "MAGE")

        -- A number that the enumeration lacks stays a number in an open enumeration.
        local odd = assert(pbc.decode("game.Role", assert(pbc.encode("game.Role", { job = 7 }))))
        assert(odd.job == 7)
    )");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before protoc opens it.
    std::ofstream(ours, std::ios::binary) << lua.Globals().Get<std::string>("ours").value_or("");
    ASSERT_TRUE(Protoc("--decode=game.Role game.proto < " + ours + " > " + text));
    const std::string decoded = ReadAll(text);
    // The whole unsigned value must show; a signed reading of the same bits would print -1.
    EXPECT_NE(decoded.find("gold: 18446744073709551615"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("exp: -9223372036854775808"), std::string::npos) << decoded;
}

// Bad data is an expected result and gives nil with a message, whereas a wrong argument type is a
// mistake in the calling script and raises.
TEST_F(Protobuf, BadDataGivesNilAndAMessage) {
    // Each library call is the last argument of Fails, so both of its results, the nil and the
    // message, are passed on. 2 ^ 31 is 2147483648, one above the largest signed 32-bit number.
    // The table that contains itself is stopped by a limit on depth, not by noticing the loop,
    // hence the word "deeper".
    Run(R"(
        local function Fails(what, v, err)
            assert(v == nil and type(err) == "string" and err ~= "", what .. ": " .. tostring(v))
            return err
        end
        assert(Fails("junk", pbc.decode("game.Role", "\255\255\255")):find("not a valid game.Role"))
        assert(Fails("unknown field", pbc.encode("game.Role", { nope = 1 })):find("has no field nope"))
        Fails("a fraction", pbc.encode("game.Role", { exp = 1.5 }))
        Fails("a text for a number", pbc.encode("game.Role", { delta = "1" }))
        Fails("out of range", pbc.encode("game.Item", { count = -1 }))
        Fails("out of range", pbc.encode("game.Item", { id = 2 ^ 31 }))
        Fails("a negative unsigned", pbc.encode("game.Role", { gold = -1 }))
        Fails("a bad unsigned text", pbc.encode("game.Role", { gold = "12x" }))
        Fails("an unknown value", pbc.encode("game.Role", { job = "THIEF" }))
        Fails("a string that is no UTF-8", pbc.encode("game.Role", { name = "\255" }))
        Fails("a string that is no UTF-8", pbc.decode("game.Role", "\10\1\255"))
        assert(pbc.decode("game.Item", "\26\1\255").blob == "\255", "bytes are bytes")
        Fails("a number for a message", pbc.encode("game.Role", { home = 3 }))
        Fails("a table key", pbc.encode("game.Role", { [1] = 2 }))
        Fails("an unknown type", pbc.encode("game.Nothing", {}))
        Fails("an unknown type", pbc.decode("game.Nothing", ""))
        assert(Fails("required", pbc.encode("common.Point", { y = 1 })):find("x"))
        Fails("required", pbc.decode("common.Point", "\16\1"))
        Fails("a table for a number", pbc.encode("common.Point", { x = 1, y = {} }))
        local vector = Fails("a vector for a text", pbc.encode("game.Role", { name = Tessel.Vector3(1, 2, 3) }))
        assert(vector:find("not Tessel.Vector3", 1, true), vector)
        Fails("a closed enumeration", pbc.encode("common.Point", { x = 1, side = 7 }))
        assert(pbc.decode("common.Point", pbc.encode("common.Point", { x = 1, side = "RIGHT" })).side == "RIGHT")
        assert(pbc.encode("game.Role", { job = 7 }), "an open enumeration takes an unknown number")
        local loop = {}
        loop.next = loop
        assert(Fails("a loop", pbc.encode("common.Node", loop)):find("deeper"))
        Fails("not a descriptor set", pbc.register("garbage"))
        assert(pbc.register(desc), "the same set again is welcome")
        assert(pbc.decode("game.Role", "").name == nil, "no bytes are an empty message")
        assert(not pcall(pbc.encode, "game.Role", "not a table"), "wrong argument types raise")
    )");
}

TEST_F(Protobuf, RegistersTheDefinitionsOfTheScrambledProtocolBundle) {
    auto packed =
        VeskPack::PackScrambledBundle("Vesk/PB/pb.ab", {{"game.pb", Tessel::ToBytes(ReadAll(scratch / "game.desc"))}});
    std::filesystem::create_directories(scratch.path() / "pkg/Vesk/PB");
    ASSERT_TRUE(Tessel::ReplaceFile(scratch / "pkg/Vesk/PB/pb.ab", packed.bytes, nullptr));
    // Loading ends in a later frame; the callback leaves a global behind that the second chunk
    // checks after the frames have run.
    Run(R"(
        Vesk.VeskEngine.Game.PBFileManager.Instance:Init(function() loaded = true end)
    )");
    Frames(3);
    // The bytes must equal desc, so the scrambling has been undone by the time they are handed
    // out. Registering them repeats what the fixture did, which is allowed for an identical set.
    Run(R"(
        assert(loaded)
        local set = Vesk.VeskEngine.Game.PBFileManager.Instance:GetPBBytes("game")
        assert(set == desc, "the descriptor set comes out as packed")
        assert(pbc.register(set))
        assert(pbc.decode("game.Item", assert(pbc.encode("game.Item", { id = 9 }))).id == 9)
    )");
}

// The fixture has registered game.Item in its own machine; a second one with the same libraries
// must still not know the type.
TEST_F(Protobuf, EachMachineHasItsOwnDefinitions) {
    Tessel::ScriptMachine other;
    AddBuiltinLibraries(other);
    other.Run(R"(
        local v, err = require("pbc").encode("game.Item", { id = 1 })
        assert(v == nil and err:find("no message type"))
    )");
}
