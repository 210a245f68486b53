/*
 * Checks that replacing a file is all or nothing: a reader sees one whole version, a failure
 * leaves the old content alone, and no temporary copy stays beside the target. Each test works in
 * a scratch folder and lists it afterwards, because a leftover copy shows only in the listing. The
 * last test covers copies left by processes that ended midway, which are told apart by the process
 * id in their names.
 */
#include "engine/foundation/SafeFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/Scratch.h"

namespace Tessel {
namespace {

std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeFile, ReplacesWholeAndLeavesNothingBeside) {
    VeskTest::Scratch scratch;
    std::string error;
    // The first version is longer than the second, so writing over it in place without truncating
    // would leave a visible tail.
    ASSERT_TRUE(ReplaceFile(scratch / "a.txt", std::string_view("first version, longer"), &error)) << error;
    ASSERT_TRUE(ReplaceFile(scratch / "a.txt", std::string_view("second"), &error)) << error;
    EXPECT_EQ(scratch.Read("a.txt"), "second");
    // Zero bytes in the middle and at the end show that the length counts and no terminator is
    // looked for.
    const Bytes binary{0, 1, 0xFF, 0};
    ASSERT_TRUE(ReplaceFile(scratch / "b.bin", binary, &error)) << error;
    EXPECT_EQ(ReadWholeFile(scratch / "b.bin"), binary);
    ASSERT_TRUE(ReplaceFile(scratch / "empty", Bytes{}, &error)) << error;
    EXPECT_EQ(ReadWholeText(scratch / "empty"), "");
    EXPECT_EQ(Entries(scratch.path()), (std::vector<std::string>{"a.txt", "b.bin", "empty"}));
}

TEST(SafeFile, FailsWithoutHarmOrLeftovers) {
    VeskTest::Scratch scratch;
    scratch.Write("folder/keep.txt", "kept");
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {scratch / "folder", "Is a directory"},                      // the target is a directory
        {scratch / "missing/new.txt", "No such file or directory"},  // parents are not created
        {scratch / "folder/keep.txt/x", "Not a directory"},
        {"", "Is a directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ReplaceFile(c.path, std::string_view("new"), &error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The error pointer is optional, and the failure path has to work without it.
        EXPECT_FALSE(ReplaceFile(c.path, std::string_view("again")));  // no error text wanted
    }
    EXPECT_EQ(scratch.Read("folder/keep.txt"), "kept");
    // These listings would reveal a temporary copy left by a failed attempt, either beside the
    // folder or inside it.
    EXPECT_EQ(Entries(scratch.path()), (std::vector<std::string>{"folder"}));
    EXPECT_EQ(Entries(scratch.path() / "folder"), (std::vector<std::string>{"keep.txt"}));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "missing"));
}

TEST(SafeFile, ReadsWholeFilesOrSaysWhyNot) {
    VeskTest::Scratch scratch;
    std::string big(300000, 'x');
    // One odd byte far inside makes a lost, repeated or swapped block show up in the comparison.
    big[123456] = 'y';
    scratch.Write("big", big);
    EXPECT_EQ(ReadWholeText(scratch / "big"), big);
    std::string error;
    EXPECT_EQ(ReadWholeFile(scratch / "none", &error), std::nullopt);
    EXPECT_NE(error.find("none"), std::string::npos);
    EXPECT_NE(error.find("No such file"), std::string::npos);
    // On Linux a directory can be opened for reading and fails only at the read, so that later
    // error has to be reported too. The text from the call before must be replaced.
    EXPECT_EQ(ReadWholeFile(scratch.path().string(), &error), std::nullopt);
    EXPECT_NE(error.find("Is a directory"), std::string::npos);
}

TEST(SafeFile, RacingWritersLeaveOneWholeVersion) {
    VeskTest::Scratch scratch;
    const std::string path = scratch / "shared.txt";
    std::vector<std::string> versions;
    // Each version has its own letter and length, 20000 to 23000 characters, so a mixed or cut-off
    // file equals none of them.
    for (char c = 'a'; c < 'e'; ++c) versions.emplace_back(20000 + (c - 'a') * 1000, c);
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (const auto& v : versions) {
        // The threads hold references to the path, the version and the counter, so all three must
        // stay in place until the joins below.
        writers.emplace_back([&path, &v, &failures] {
            for (int i = 0; i < 20; ++i)
                if (!ReplaceFile(path, std::string_view(v))) ++failures;
        });
    }
    std::thread reader([&path, &versions] {
        for (int i = 0; i < 200; ++i) {
            auto seen = ReadWholeText(path);
            // The reader may start before any writer has finished, and a file that does not exist
            // yet is no failure.
            if (seen) {
                EXPECT_NE(std::find(versions.begin(), versions.end(), *seen), versions.end());
            }
        }
    });
    for (auto& w : writers) w.join();
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_NE(std::find(versions.begin(), versions.end(), scratch.Read("shared.txt")), versions.end());
    EXPECT_EQ(Entries(scratch.path()), (std::vector<std::string>{"shared.txt"}));
}

TEST(SafeFile, RemovesOnlyTheCopiesOfProcessesThatAreGone) {
    VeskTest::Scratch scratch;
    // Process ids stay below 4194304, the highest pid_max there is.
    const std::string pidMax = "4194304";
    const std::string self = std::to_string(::getpid()), parent = std::to_string(::getppid());
    // Names that must survive: the file itself, copies of running processes, names that do not fit
    // the pattern and copies belonging to another target.
    const std::vector<std::string> kept = {
        "t.txt",
        "t.txt.tmp" + self + "_0",     // this process may be writing it
        "t.txt.tmp" + parent + "_3",   // a running process
        "t.txt.tmp" + pidMax + "x_1",  // not a name of ours
        "t.txt.tmp_1",
        "u.txt.tmp" + pidMax + "_1",  // another file's
    };
    for (const auto& name : kept) scratch.Write(name, "x");
    // No process can have this id, so these two copies count as abandoned whatever their number
    // after the underscore.
    scratch.Write("t.txt.tmp" + pidMax + "_0", "half");
    scratch.Write("t.txt.tmp" + pidMax + "_12", "half");
    EXPECT_EQ(RemoveStaleReplacements(scratch / "t.txt"), 2);
    std::vector<std::string> want = kept;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Entries(scratch.path()), want);
    // A folder that does not exist holds nothing to remove, so the answer is 0 and not an error.
    EXPECT_EQ(RemoveStaleReplacements(scratch / "missing/t.txt"), 0);
}

}  // namespace
}  // namespace Tessel
