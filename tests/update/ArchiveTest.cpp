/*
 * Builds zip archives in a scratch folder or in memory and extracts them in two ways that treat
 * failure differently. ExtractAllEx stops at the first problem and hands back a message, while
 * ZipHelper logs the problem, goes on where it can and returns -1. Most checks compare the full
 * list of files on disk, so a leftover or a file in the wrong place shows up as well as a missing
 * one. Archives from ZipFiles::Raw can declare sizes, checksums and modes that do not match their
 * content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ZipFiles.h"
#include "engine/foundation/SafeFile.h"
#include "platform/PlatformTest.h"
#include "update/ZipHelper.h"
#include "update/ZipletExtensions.h"

using namespace Vesk::VeskEngine::Base;
namespace fs = std::filesystem;

namespace {

struct Archive : VeskTest::PlatformTest {
    // Opens the archive from bytes in memory, so these entries never touch the scratch folder and
    // Files() lists extraction results alone.
    std::unique_ptr<ZipArchive> OpenRaw(const std::vector<ZipFiles::RawEntry>& entries) {
        const std::string raw = ZipFiles::Raw(entries);
        std::string error;
        auto zip = ZipArchive::Open(Tessel::Bytes(raw.begin(), raw.end()), error);
        EXPECT_TRUE(zip) << error;
        return zip;
    }
    std::unique_ptr<ZipArchive> OpenFile(const std::string& path) {
        std::string error;
        auto zip = ZipArchive::Open(path, error);
        EXPECT_TRUE(zip) << error;
        return zip;
    }
    /// Every file under the scratch folder but the log, by relative path.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(scratch.path())) {
            // The generic form uses forward slashes on every platform, so the expected lists can
            // be written one way.
            const auto relative = fs::relative(item.path(), scratch.path()).generic_string();
            // Folders are left out, so an extraction that makes only folders gives an empty
            // result.
            if (item.is_regular_file() && !relative.starts_with("log/")) files.push_back(relative);
        }
        // Directory iteration has no fixed order, so the list is sorted before it is compared.
        std::sort(files.begin(), files.end());
        return files;
    }
};

}  // namespace

TEST_F(Archive, ExtractsEachFileOverItsTargetWithCompressedByteProgress) {
    ZipFiles::Make(scratch / "p.zip",
                   {{"d/", ""}, {"a.txt", std::string(3000, 'a')}, {"list.txt", "a.txt,x,1,1"}, {"d/e/f.txt", "deep"}});
    // The old file is longer than the new one. Writing over it without truncating would leave 7000
    // bytes of "z" at the end.
    scratch.Write("out/a.txt", std::string(10000, 'z'));
    auto zip = OpenFile(scratch / "p.zip");
    std::vector<float> progress;
    const std::unordered_set<std::string> ignored{"list.txt"};
    // Starts with text in it, to show that a successful extraction clears the message.
    std::string message = "stale";
    ASSERT_TRUE(ZipletExtensions::ExtractAllEx(
        *zip, scratch / "out", [&](float f) { progress.push_back(f); }, &ignored, message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(scratch.Read("out/a.txt"), std::string(3000, 'a'));
    EXPECT_EQ(scratch.Read("out/d/e/f.txt"), "deep");
    // The ignored list.txt is not written, though it can still be read straight from the archive
    // below.
    EXPECT_EQ(Files(), (std::vector<std::string>{"out/a.txt", "out/d/e/f.txt", "p.zip"}));
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_GT(progress[0], 0.0f);
    EXPECT_LT(progress[0], progress[1]);
    EXPECT_LT(progress[1], 1.0f);  // the ignored entry still counts in the total
    // The closing value is compared exactly: the last report must be 1 and not a sum that comes
    // close to it.
    EXPECT_EQ(progress[2], 1.0f);

    EXPECT_EQ(ZipletExtensions::GetEntryStrContent(*zip, "list.txt"), "a.txt,x,1,1");
    // A missing entry gives nullopt, which keeps it apart from an entry that exists and is empty.
    EXPECT_EQ(ZipletExtensions::GetEntryStrContent(*zip, "none.txt"), std::nullopt);
}

// The exception does not reach the caller: its text becomes the message and the result is false.
TEST_F(Archive, AProgressCallbackThatThrowsFailsTheExtractionAndLeavesNoStagedFile) {
    ZipFiles::Make(scratch / "p.zip", {{"a.txt", "first"}, {"b.txt", "second"}});
    auto zip = OpenFile(scratch / "p.zip");
    std::string message;
    EXPECT_FALSE(ZipletExtensions::ExtractAllEx(
        *zip, scratch / "out", [](float) { throw std::runtime_error("the bar broke"); }, nullptr, message));
    EXPECT_EQ(message, "the bar broke");
    // The callback throws once a.txt has been written, so that file is in place, b.txt is never
    // reached and no temporary file is left beside them.
    EXPECT_EQ(Files(), (std::vector<std::string>{"out/a.txt", "p.zip"}));  // what was written takes its place
}

TEST_F(Archive, OnlyFoldersWriteNothingAndReportOne) {
    ZipFiles::Make(scratch / "p.zip", {{"a/", ""}, {"a/b/", ""}});
    auto zip = OpenFile(scratch / "p.zip");
    std::vector<float> progress;
    std::string message;
    EXPECT_TRUE(ZipletExtensions::ExtractAllEx(
        *zip, scratch / "out", [&](float f) { progress.push_back(f); }, nullptr, message));
    // With no bytes to count there is still one report of 1, so a progress bar reaches its end.
    EXPECT_EQ(progress, std::vector<float>{1.0f});
    EXPECT_EQ(Files(), std::vector<std::string>{"p.zip"});
}

// The last character is U+4E2D: 2D 4E in little endian, 4E 2D in big endian and E4 B8 AD in UTF-8.
// The UTF-16 entries need the s suffix, as a plain literal would end at its first NUL. The byte
// order marks are literals of their own because a following "a" would be read as another hex
// digit.
TEST_F(Archive, TextEntriesAreReadInTheEncodingTheirByteOrderMarkNames) {
    using namespace std::string_literals;
    // "a.ab,中" as a file list saved by different editors.
    auto zip = OpenRaw({{"bom.txt",
                         "\xEF\xBB\xBF"
                         "a.ab,\xE4\xB8\xAD"},
                        {"le16.txt",
                         "\xFF\xFE"
                         "a\0.\0a\0b\0,\0\x2D\x4E"s},
                        {"be16.txt",
                         "\xFE\xFF"
                         "\0a\0.\0a\0b\0,\x4E\x2D"s},
                        {"plain.txt", "a.ab,\xE4\xB8\xAD"},
                        {"empty.txt", ""}});
    // All four give the same UTF-8 text. The mark itself is not part of it, and an entry without a
    // mark is taken as UTF-8.
    for (const char* name : {"bom.txt", "le16.txt", "be16.txt", "plain.txt"})
        EXPECT_EQ(ZipletExtensions::GetEntryStrContent(*zip, name), "a.ab,\xE4\xB8\xAD") << name;
    EXPECT_EQ(ZipletExtensions::GetEntryStrContent(*zip, "empty.txt"), "");
}

// Puts one bad entry at a time between two good ones and runs it through both extractors.
TEST_F(Archive, RefusesEntriesThatLeaveTheFolderLieOrAreLinks) {
    // At 200 bytes the body is longer than a declared size of 100 and shorter than one of 300,
    // which gives both kinds of mismatch.
    const std::string body(200, 'b');
    const struct {
        const char* what;
        ZipFiles::RawEntry entry;
        // Part of the expected message, looked for with find, so the wording around it may differ.
        const char* message;
    } cases[] = {
        {"parent", {"../x", "evil"}, "leaves the target folder"},
        {"deep parent", {"a/../../x", "evil"}, "leaves the target folder"},
        {"absolute", {"/tmp/x", "evil"}, "leaves the target folder"},
        // A backslash is no separator in an archive, and no part of a name that is written either.
        {"backslash parent", {"a\\..\\..\\x", "evil"}, "holds a backslash"},
        {"backslash absolute", {"\\x", "evil"}, "holds a backslash"},
        {"backslash folders", {"win\\path\\f.txt", "evil"}, "holds a backslash"},
        // Another spelling of a name would reach a file past the checks made under its plain one.
        {"dot segment", {"./ok.txt", "evil"}, "is not in plain form"},
        {"empty segment", {"a//x", "evil"}, "is not in plain form"},
        {"dot folder entry", {"a/./", ""}, "is not in plain form"},
        {"drive", {"C:/x", "evil"}, "leaves the target folder"},
        {"parent folder entry", {"../d/", ""}, "leaves the target folder"},
        {"NUL", {std::string("x\0/../../y", 10), "evil"}, "leaves the target folder"},
        {"link", {"x", "/etc/passwd", {}, {}, S_IFLNK | 0777}, "is a link"},
        {"inflates past its size", {"x", body, 100, 100}, "entry x inflates past its declared size"},
        {"shorter than its size", {"x", body, 300}, "entry x is shorter than its declared size"},
        {"stored past its size", {"x", body, 100, 100, S_IFREG | 0644, false}, "entry x inflates past"},
        {"bad checksum", {"d/x.ab", body, {}, 10}, "entry d/x.ab: CRC error"},
    };
    for (const auto& c : cases) {
        // Two levels deep on purpose: an entry "../x" that got through would land in out/x, still
        // inside the scratch folder, where Files() would list it.
        const fs::path out = scratch.path() / "out" / "in";
        // The order matters: ok.txt shows that earlier files stay, and after.txt that nothing
        // behind the bad entry is written.
        auto zip = OpenRaw({{"ok.txt", "fine"}, c.entry, {"after.txt", "late"}});
        if (!zip) continue;  // the reader itself refused it
        std::string message;
        EXPECT_FALSE(ZipletExtensions::ExtractAllEx(*zip, out.string(), nullptr, nullptr, message)) << c.what;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        EXPECT_TRUE(Logged("[ERROR]: 解压zip出现异常，message: ")) << c.what;
        EXPECT_EQ(Files(), std::vector<std::string>{"out/in/ok.txt"}) << c.what;  // what came before stays

        const std::string raw = ZipFiles::Raw({{"ok.txt", "fine"}, c.entry});
        const Tessel::Bytes bytes(raw.begin(), raw.end());
        EXPECT_EQ(ZipHelper::ExtractZipFile((scratch.path() / "helper").string(), &bytes, std::nullopt, nullptr), -1)
            << c.what;
        EXPECT_TRUE(Logged("[ERROR]: Extract Error(")) << c.what;
        // The next case compares the whole file list, so the output of both extractors has to go
        // first.
        fs::remove_all(scratch.path() / "out");
        fs::remove_all(scratch.path() / "helper");
    }
}

TEST_F(Archive, HelperMakesAndExtractsPasswordedArchives) {
    scratch.Write("src/a/x.txt", "x");
    scratch.Write("src/b.txt", std::string(5000, 'b'));
    scratch.Write("src/c.txt", "");
    // Zero means success here, as it does for ExtractZipFile.
    ASSERT_EQ(ZipHelper::CreateZipFile(scratch / "src", scratch / "p.zip", "secret", 9, 8), 0);

    std::vector<std::pair<float, std::string>> progress;
    const auto record = [&](const ZipHelper::ExtractInfoData& d) { progress.emplace_back(d.idxPCT, d.fileName); };
    ASSERT_EQ(ZipHelper::ExtractZipFile(scratch / "out", scratch / "p.zip", "secret", record), 0);
    EXPECT_EQ(scratch.Read("out/a/x.txt"), "x");
    EXPECT_EQ(scratch.Read("out/b.txt"), std::string(5000, 'b'));
    EXPECT_EQ(scratch.Read("out/c.txt"), "");
    // The values fit a count of four entries in which the folder a/ has a share but no report: 2 /
    // 4, 3 / 4 and 4 / 4.
    EXPECT_EQ(progress,
              (std::vector<std::pair<float, std::string>>{{0.5f, "a/x.txt"}, {0.75f, "b.txt"}, {1.0f, "c.txt"}}));

    // A wrong password ends like other failures, with -1 and a log line, and not with an
    // exception.
    EXPECT_EQ(ZipHelper::ExtractZipFile(scratch / "wrong", scratch / "p.zip", "guess", nullptr), -1);
    EXPECT_TRUE(Logged("[ERROR]: ExtractZipFile Error (" + scratch / "p.zip" + ")"));
    EXPECT_EQ(ZipHelper::ExtractZipFile(scratch / "none", scratch / "missing.zip", std::nullopt, nullptr), -1);
    EXPECT_TRUE(Logged("[ERROR]: ExtractZipFile new FS " + scratch / "missing.zip" + " Error("));
    // The cast picks the overload that takes bytes, since a bare nullptr would also convert to the
    // path's type.
    EXPECT_EQ(
        ZipHelper::ExtractZipFile(scratch / "none", static_cast<const Tessel::Bytes*>(nullptr), std::nullopt, nullptr),
        -1);
    EXPECT_TRUE(Logged("[ERROR]: ExtractZipFile zipFileContent is null!"));
    // Creating differs from extracting: a source folder that does not exist throws instead of
    // returning -1.
    EXPECT_THROW(ZipHelper::CreateZipFile(scratch / "nothing", scratch / "q.zip", std::nullopt, 6, 8), std::exception);
}

// One failure of each kind, and the entries after them must still be extracted. The -1 therefore
// does not mean that nothing was written.
TEST_F(Archive, HelperGoesOnPastAnUnwritableEntryAndAFailingCallbackButReportsTheFailure) {
    ZipFiles::Make(scratch / "p.zip", {{"a.txt", "a"}, {"blocked", "b"}, {"c.txt", "c"}});
    // The folder has another one inside it, so it is not empty and cannot simply be replaced by a
    // file.
    fs::create_directories(scratch.path() / "out" / "blocked" / "inside");  // a folder where a file goes
    std::ifstream in(scratch / "p.zip", std::ios::binary);
    std::vector<std::string> seen;
    const auto throwing = [&](const ZipHelper::ExtractInfoData& d) {
        seen.push_back(d.fileName);
        // Thrown for each file reported, so c.txt is reached only if the exception after a.txt was
        // caught.
        throw std::runtime_error("callback broke");
    };
    EXPECT_EQ(ZipHelper::ExtractZipFile(scratch / "out", in, std::nullopt, throwing), -1);
    EXPECT_EQ(scratch.Read("out/a.txt"), "a");
    EXPECT_EQ(scratch.Read("out/c.txt"), "c");
    // The blocked entry is missing: progress is reported for files that were written.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.txt", "c.txt"}));
    const auto lines = TakeLines();
    const auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != l.npos; });
    };
    EXPECT_TRUE(has("ExtractZipFile extract a.txt on extractProgress error(callback broke)"));
    EXPECT_TRUE(has("CreateBinFile Failed, file: " + scratch / "out/blocked"));
}
