/*
 * Exercises the file helpers on real files in a scratch folder, and the MD5 helper on bytes, text
 * and streams. The file helpers report failure by false or an empty optional together with a log
 * line, so most checks pair a result with the line it must or must not leave. Missing paths are
 * treated by purpose: deleting one succeeds, reading one fails. MD5 digests are checked against
 * fixed values in lower-case hex.
 */
#include <filesystem>
#include <sstream>

#include "platform/FileUtils.h"
#include "platform/MD5Hash.h"
#include "platform/PlatformTest.h"

using namespace Vesk::Plugins::Utils;

namespace {

namespace fs = std::filesystem;

struct Files : VeskTest::PlatformTest {
    // Gives the full path of a scratch file; the scratch helpers themselves take the relative one.
    std::string At(const std::string& relative) const { return scratch / relative; }
};

}  // namespace

TEST_F(Files, WritesWholeFilesAndReadsThemBack) {
    const std::string path = At("a/b/c.txt");
    scratch.Write("a/b/c.txt", "a much longer old content");
    // The new text is shorter than the old, so a write that did not cut the file would leave the
    // old tail behind. The three escaped bytes are one UTF-8 character.
    EXPECT_TRUE(FileUtils::CreateTxtFile(path, "new \xE4\xB8\xAD"));
    EXPECT_EQ(FileUtils::ReadTxtFromFile(path), "new \xE4\xB8\xAD");

    EXPECT_TRUE(FileUtils::CreateTxtFile(At("fresh/dir/x.txt"), "x"));  // parents are made
    EXPECT_TRUE(FileUtils::CreateBinFile(At("empty.bin"), {}));
    // An empty file reads as an empty value, which differs from the nullopt of a failed read.
    EXPECT_EQ(FileUtils::ReadBinFromFile(At("empty.bin")), Tessel::Bytes{});
    // Zero, 255, line feed and carriage return are the bytes that text handling would cut short or
    // change.
    const Tessel::Bytes bytes{0, 255, 10, 13};
    EXPECT_TRUE(FileUtils::CreateBinFile(At("b.bin"), bytes));
    EXPECT_EQ(FileUtils::ReadBinFromFile(At("b.bin")), bytes);
    EXPECT_FLOAT_EQ(FileUtils::GetFileSize(At("b.bin")), 4);
    EXPECT_TRUE(TakeLines().empty());

    // A folder in the way: the write fails, with the error line, and the folder stays.
    fs::create_directories(At("busy"));
    EXPECT_FALSE(FileUtils::CreateTxtFile(At("busy"), "x"));
    EXPECT_TRUE(Logged("[ERROR]: CreateTxtFile Failed, file: " + At("busy") + "("));
    EXPECT_FALSE(FileUtils::CreateBinFile(At("busy"), bytes));
    EXPECT_TRUE(Logged("[ERROR]: CreateBinFile Failed, file: " + At("busy") + "("));
    EXPECT_TRUE(FileUtils::IsDirExists(At("busy")));
}

TEST_F(Files, ReadsTextInTheEncodingItsMarkNames) {
    const struct {
        // Samples with zero bytes are built with an explicit length, or they would end at the
        // first zero. FF FE 00 00 also begins with the UTF-16 mark FF FE, so the longer mark has
        // to be recognised first. The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 =
        // 0x1F600, while D83D alone becomes the replacement character.
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"\xEF\xBB\xBFmarked", "marked"},
        {std::string("\xFF\xFEh\0\x2D\x4E", 6), "h\xE4\xB8\xAD"},               // UTF-16, little end first
        {std::string("\xFE\xFF\0h\x4E\x2D", 6), "h\xE4\xB8\xAD"},               // UTF-16, big end first
        {std::string("\xFF\xFE\0\0h\0\0\0\x3D\xD8\0\0", 12), "h\xEF\xBF\xBD"},  // UTF-32; a lone surrogate
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},       // a surrogate pair
    };
    for (const auto& c : cases) {
        scratch.Write("t.txt", c.bytes);
        EXPECT_EQ(FileUtils::ReadTxtFromFile(At("t.txt")), c.text) << c.bytes;
    }
}

TEST_F(Files, MissingPathsAreNoFailureExceptForReads) {
    const std::string missing = At("none/x.txt");
    EXPECT_FALSE(FileUtils::IsFileExists(missing));
    EXPECT_FALSE(FileUtils::IsDirExists(missing));
    // The file is gone either way, so deleting what is not there counts as success.
    EXPECT_TRUE(FileUtils::DeleteFile(missing));
    EXPECT_EQ(FileUtils::GenFileMD5(missing), std::nullopt);
    EXPECT_EQ(FileUtils::GetFileSize(missing), 0);
    // Placed before the folder and read calls, which do log.
    EXPECT_TRUE(TakeLines().empty());

    // Folders follow the same rule, but with a warning. That message has a full-width colon, the
    // bytes EF BC 9A, where the ClearDir one has a plain colon.
    EXPECT_TRUE(FileUtils::DeleteDir(At("none")));
    EXPECT_TRUE(
        Logged("[WARNING]: FileUtils.DeleteDirWithoutLock(): DeleteDir not exist dir, dir\xEF\xBC\x9A " + At("none")));
    EXPECT_TRUE(FileUtils::ClearDir(At("none")));
    EXPECT_TRUE(Logged("ClearDir not exist dir, dir: " + At("none")));
    EXPECT_EQ(FileUtils::ReadTxtFromFile(missing), std::nullopt);
    EXPECT_TRUE(Logged("[ERROR]: ReadTxtFromFile Failed, file: " + missing + "("));
    EXPECT_EQ(FileUtils::ReadBinFromFile(missing), std::nullopt);
    EXPECT_TRUE(Logged("[ERROR]: ReadBinFromFile Failed, file: " + missing + "("));
}

TEST_F(Files, DeletesClearsAndMoves) {
    scratch.Write("d/f.txt", "f");
    scratch.Write("d/sub/g.txt", "g");
    // Clearing removes files and subfolders but keeps the folder itself.
    EXPECT_TRUE(FileUtils::ClearDir(At("d")));
    EXPECT_TRUE(FileUtils::IsDirExists(At("d")));
    EXPECT_TRUE(fs::is_empty(At("d")));
    // Fills the folder again, so that DeleteDir has to remove a nested tree and not an empty
    // folder.
    scratch.Write("d/sub/g.txt", "g");
    EXPECT_TRUE(FileUtils::DeleteDir(At("d")));
    EXPECT_FALSE(FileUtils::IsDirExists(At("d")));
    EXPECT_FALSE(Logged("DeleteDir deleting"));  // gone at the first check

    scratch.Write("src.txt", "s");
    scratch.Write("dst.txt", "d");
    // An existing target is not overwritten: the move fails and the source keeps its content.
    EXPECT_FALSE(FileUtils::MoveFile(At("src.txt"), At("dst.txt")));
    EXPECT_TRUE(Logged("[ERROR]: MoveFile Failed, " + At("src.txt") + "->" + At("dst.txt") + "("));
    EXPECT_EQ(scratch.Read("src.txt"), "s");
    EXPECT_TRUE(FileUtils::MoveFile(At("src.txt"), At("moved.txt")));
    EXPECT_FALSE(FileUtils::IsFileExists(At("src.txt")));
    // The source was moved away just above, so this is the case of a missing source, which fails
    // here although a missing file is fine for DeleteFile.
    EXPECT_FALSE(FileUtils::MoveFile(At("src.txt"), At("again.txt")));
    EXPECT_TRUE(Logged("MoveFile Failed"));

    EXPECT_TRUE(FileUtils::DeleteFile(At("moved.txt")));
    EXPECT_FALSE(FileUtils::IsFileExists(At("moved.txt")));
    fs::create_directories(At("folder"));
    EXPECT_FALSE(FileUtils::DeleteFile(At("folder")));
    EXPECT_TRUE(Logged("[ERROR]: DeleteFile Failed, file: " + At("folder") + "("));

    // A relative path is resolved against the current directory; an empty one has no folder and
    // gives nullopt.
    EXPECT_EQ(FileUtils::GetFileDir("rel/x.txt"), (fs::current_path() / "rel").string());
    EXPECT_EQ(FileUtils::GetFileDir(""), std::nullopt);
    EXPECT_TRUE(Logged("GetFileDir failed, file: ("));
}

TEST_F(Files, DigestsAndSizes) {
    scratch.Write("empty", "");
    scratch.Write("abc", "abc");
    EXPECT_EQ(FileUtils::GenFileMD5(At("empty")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(FileUtils::GenFileMD5(At("abc")), "900150983cd24fb0d6963f7d28e17f72");
    scratch.Write("big", "");
    fs::resize_file(At("big"), 16'777'217);  // sparse: one byte more than a float holds exactly
    // 16,777,217 is 2^24 + 1, halfway between two floats, and rounds to the even one, 2^24.
    EXPECT_EQ(FileUtils::GetFileSize(At("big")), 16'777'216.0f);
}

TEST(MD5, DigestsBytesStreamsAndTextInOneForm) {
    const struct {
        std::string input, digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"\xE4\xB8\xAD", "aed1dfbc31703955e64806b799b67645"},
    };
    for (const auto& c : cases) {
        // The three overloads for bytes, text and streams must agree on each input.
        EXPECT_EQ(MD5Hash::Get(Tessel::AsBytes(c.input)), c.digest);
        EXPECT_EQ(MD5Hash::Get(std::string_view(c.input)), c.digest);
        std::istringstream stream(c.input);
        EXPECT_EQ(MD5Hash::Get(stream), c.digest);
        // The stream overload reads to the end, so a caller has to rewind before using the stream
        // again.
        EXPECT_TRUE(stream.eof());
    }
    std::istringstream half("xyzabc");
    half.seekg(3);
    EXPECT_EQ(MD5Hash::Get(half), "900150983cd24fb0d6963f7d28e17f72");  // only what is left: "abc"
}

TEST_F(Files, VerifyIgnoresCaseAndNothingElse) {
    const auto abc = Tessel::AsBytes("abc");
    // The given digest may be in upper case although the helper produces lower case.
    EXPECT_TRUE(MD5Hash::Verify(abc, "900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_TRUE(TakeLines().empty());
    // The trailing space is not trimmed, so this differs. The log line shows the computed digest
    // first and the given one second.
    EXPECT_FALSE(MD5Hash::Verify(abc, "900150983cd24fb0d6963f7d28e17f72 "));
    EXPECT_TRUE(
        Logged("[MD5Hash] Verify failed, input:900150983cd24fb0d6963f7d28e17f72, "
               "check:900150983cd24fb0d6963f7d28e17f72 "));
    // Without a digest to compare with, verification fails; it does not pass by default.
    EXPECT_FALSE(MD5Hash::Verify(std::string_view("abc"), std::nullopt));
    std::istringstream stream("abc");
    EXPECT_TRUE(MD5Hash::Verify(stream, "900150983cd24fb0d6963f7d28e17f72"));
}
