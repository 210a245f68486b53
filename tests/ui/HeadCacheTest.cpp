/*
 * Tests the two halves of head picture loading: ResFileHelper, a size-limited cache on disk, and
 * ResNetFileHelper, a pool of HTTP loaders. The cache tests prepare files and an index by hand,
 * open a cache over them, and compare its list, the folder and the index it writes. The pool tests
 * put files on a loopback server, ask for them by name, and call Update once per frame until the
 * expected callbacks have arrived. Neither helper moves by itself: timed saves and new downloads
 * both depend on Update being called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/TimeHelper.h"
#include "engine/foundation/Binary.h"
#include "ui/HeadFixture.h"
#include "ui/head/ResFileHelper.h"
#include "ui/head/ResNetFileHelper.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;
namespace fs = std::filesystem;

namespace {

using List = std::vector<std::string>;

// The index lies in a subfolder of the cache folder and holds a 32-bit count followed by that many
// strings. Its names run from the least to the most recently used.
struct DiskCache : HeadTest {
    std::string File(const std::string& name) const { return (fs::path(cacheDir()) / name).string(); }
    std::string Index() const { return (fs::path(cacheDir()) / "info" / "info.dat").string(); }
    // A count below zero stands for the real number of names. Zero or more is written as given,
    // which lets a test claim more names than follow.
    void WriteIndex(const List& names, int count = -1) const {
        Tessel::BinaryWriter w;
        w.WriteInt32(count < 0 ? static_cast<int>(names.size()) : count);
        for (const auto& n : names) w.WriteString(n);
        fs::create_directories(fs::path(Index()).parent_path());
        std::ofstream(Index(), std::ios::binary)
            .write(reinterpret_cast<const char*>(w.bytes().data()), static_cast<std::streamsize>(w.size()));
    }
    // Meant for an index the cache itself wrote: the count sizes the list unchecked, and bytes
    // left over after the last name fail the test.
    List ReadIndex() const {
        std::ifstream in(Index(), std::ios::binary);
        Tessel::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
        Tessel::BinaryReader r(bytes);
        List names(static_cast<std::size_t>(r.ReadInt32()));
        for (auto& n : names) n = r.ReadString();
        EXPECT_TRUE(r.AtEnd());
        return names;
    }
    // The file's content is its own name. An access time of 0 leaves the one the system gave it;
    // any other is set after the stream has closed, so that the write can't disturb it.
    void Put(const std::string& name, long accessTime = 0) const {
        fs::create_directories(cacheDir());
        std::ofstream(File(name)) << name;
        if (accessTime) SetAccessTime(File(name), accessTime);
    }
};

}  // namespace

TEST_F(DiskCache, StartUpDropsMissingNamesListsStrangersAndTrimsTheOldest) {
    // Of the three names, gone.png has no file and is dropped. The order of the others is kept
    // although b.png has the later access time: times decide among the unlisted files, not among
    // the listed ones.
    WriteIndex({"gone.png", "b.png", "a.png"});
    Put("a.png", 1000);
    Put("b.png", 3000);
    Put("new.png", 2000);
    Put("old.png", 500);
    // Four files remain for a limit of 3, so one has to go during construction, and the corrected
    // index is on disk at once.
    ResFileHelper cache(cacheDir(), 3, "info", "info.dat");
    // old.png was accessed longest ago and goes; new.png was not listed and joins at the recent end.
    EXPECT_EQ(cache.fileInfo().fileList(), (List{"b.png", "a.png", "new.png"}));
    EXPECT_FALSE(fs::exists(File("old.png")));
    EXPECT_EQ(ReadIndex(), (List{"b.png", "a.png", "new.png"}));
    EXPECT_FALSE(fs::exists(File("info")) && fs::is_regular_file(File("info")));
}

TEST_F(DiskCache, AddsTouchesAndEvictsTheLeastRecentlyUsed) {
    ResFileHelper cache(cacheDir(), 2, "info", "info.dat");
    const std::string bytes = "xyz";
    EXPECT_TRUE(cache.AddFileContent("a", Tessel::AsBytes(bytes)));
    EXPECT_TRUE(cache.AddFileContent("b", Tessel::AsBytes(bytes)));
    EXPECT_TRUE(cache.GetFileContent("a").has_value());  // a is now the most recent
    // The limit is 2, so a third file pushes one out. The lookup moved "a" behind "b", which
    // leaves "b" at the front as the one to delete.
    EXPECT_TRUE(cache.AddFileContent("c", Tessel::AsBytes(bytes)));
    EXPECT_EQ(cache.fileInfo().fileList(), (List{"a", "c"}));
    EXPECT_FALSE(fs::exists(File("b")));
    EXPECT_FALSE(cache.GetFileContent("b").has_value());

    fs::remove(File("a"));  // a lookup that finds no file drops the name
    EXPECT_FALSE(cache.GetFileContent("a").has_value());
    EXPECT_EQ(cache.fileInfo().fileList(), (List{"c"}));

    // Clean deletes the listed files and writes the index straight away: a count of 0, which is
    // four zero bytes.
    cache.Clean();
    EXPECT_TRUE(cache.fileInfo().fileList().empty());
    EXPECT_FALSE(fs::exists(File("c")));
    std::ifstream in(Index(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), std::string(4, '\0'));
}

TEST_F(DiskCache, TheIndexKeepsLongNamesAndSurvivesARestart) {
    const std::string longName(200, 'n');  // a length of two 7-bit groups
    {
        ResFileHelper cache(cacheDir(), 8, "info", "info.dat");
        const std::string bytes = "1";
        cache.AddFileContent(longName, Tessel::AsBytes(bytes));
        cache.AddFileContent("头像.png", Tessel::AsBytes(bytes));
        // Written now, because a new name alone would wait for the timed save in Update. The block
        // then ends this cache before the second one reads the same index.
        cache.fileInfo().Save();
    }
    std::ifstream in(Index(), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), {});
    // The count 2 takes four bytes. The length 200 is 1 * 128 + 72, so its low group is 72 with
    // the continue bit, C8, followed by 01. The explicit size 6 is needed because of the zeros
    // inside.
    EXPECT_EQ(raw.substr(0, 6), std::string("\x02\0\0\0\xC8\x01", 6));
    ResFileHelper again(cacheDir(), 8, "info", "info.dat");
    EXPECT_EQ(again.fileInfo().fileList(), (List{longName, "头像.png"}));
}

TEST_F(DiskCache, RefusesIndexNamesThatLeaveTheFolder) {
    fs::create_directories(scratch.path() / "cache");
    // Lies beside the cache folder, exactly where "../victim" would lead from inside it.
    std::ofstream(scratch / "victim") << "keep me";
    fs::create_directories(scratch.path() / "cache" / "sub");
    Put("ok.png");
    // Parent paths, an empty name, a nested path and the dot names must all be refused. "ok.png"
    // comes last to show that a refused name doesn't stop the reading.
    WriteIndex({"../victim", "", "sub/x", "..", ".", "ok.png"});
    ResFileHelper cache(cacheDir(), 8, "info", "info.dat");
    EXPECT_TRUE(Logged("refused the name \"../victim\""));
    EXPECT_EQ(cache.fileInfo().fileList(), (List{"ok.png"}));
    // Clean deletes what the list names, so a name let in above would have cost a file outside the
    // folder. The subfolder isn't a cached file and has to survive too.
    cache.Clean();
    EXPECT_TRUE(fs::exists(scratch / "victim"));
    EXPECT_TRUE(fs::exists(scratch.path() / "cache" / "sub"));
    // The same rule holds for names given at run time: the call returns false and the outside file
    // keeps its text.
    EXPECT_FALSE(cache.AddFileContent("../victim", Tessel::AsBytes(std::string("x"))));
    EXPECT_EQ(scratch.Read("victim"), "keep me");
}

TEST_F(DiskCache, ACorruptIndexIsLoggedAndKeepsTheNamesBeforeTheFault) {
    Put("a.png");
    Put("b.png");
    WriteIndex({"a.png"}, 5);  // claims five names, holds one
    // Reading breaks off at the missing second name and the cache still opens. "a.png" comes from
    // the index; "b.png" is then found on disk and added behind it.
    ResFileHelper cache(cacheDir(), 8, "info", "info.dat");
    EXPECT_TRUE(Logged("ResFileInfo failed"));
    EXPECT_EQ(cache.fileInfo().fileList(), (List{"a.png", "b.png"}));

    WriteIndex({}, -7);
    ResFileHelper negative(cacheDir(), 8, "info", "info.dat");
    EXPECT_EQ(negative.fileInfo().fileList().size(), 2u);
}

// ---- the fetch pool, over HTTP on loopback

namespace {

struct FetchPool : HeadTest {
    void Serve(const std::string& name, const std::string& body) const {
        std::ofstream(headsDir() / name, std::ios::binary) << body;
    }
    // A listener that appends "tag=body" to `got`, or "tag=none" for a failed load, so `got` also
    // records the order in which callbacks ran. It holds the fixture's pointer, so it must not
    // outlive the test.
    OnResNetFileLoaded Note(std::string tag) {
        return OnResNetFileLoaded::FromLambda([this, tag](const std::optional<Tessel::Bytes>& b) {
            got.push_back(tag + "=" + (b ? std::string(Tessel::AsText(*b)) : "none"));
        });
    }
    std::vector<std::string> got;
};

}  // namespace

TEST_F(FetchPool, MergesRequestsByNameAndReportsFailuresAsNone) {
    Serve("a", "AAA");
    ResNetFileHelper pool(Url("/heads/"), 3);
    pool.GetFileContent("a", Note("1"));
    pool.GetFileContent("a", Note("2"));
    pool.GetFileContent("missing", Note("3"));
    // Three requests but two names: the second request for "a" joins the first one's task, and the
    // one answer goes to both listeners.
    EXPECT_EQ(pool.GetAllTaskNum(), 2);
    ASSERT_TRUE(RunFramesUntil([&] {
        pool.Update();
        return got.size() == 3;
    }));
    // Takes the failure out wherever it landed, and checks that it came exactly once. What is left
    // must be the two listeners of "a" in the order they asked.
    EXPECT_EQ(std::erase(got, "3=none"), 1u);  // the names finish in either order
    EXPECT_EQ(got, (std::vector<std::string>{"1=AAA", "2=AAA"}));
    EXPECT_EQ(server.RequestCount("/heads/a"), 1);
    EXPECT_TRUE(Logged("[ResNetFileHelper] www load " + Url("/heads/missing") + " error"));
    EXPECT_EQ(pool.GetAllTaskNum(), 0);
}

TEST_F(FetchPool, StartsOnePerFrameAndNoMoreThanItsLoaders) {
    for (const char* n : {"a", "b", "c", "d"}) Serve(n, n);
    Vesk::Serve::Fault stall{.kind = Vesk::Serve::Fault::Kind::Stall, .after = -1, .milliseconds = 1500};
    server.SetFault("/heads/a", stall);
    ResNetFileHelper pool(Url("/heads/"), 2);
    for (const char* n : {"a", "b", "c", "d"}) pool.GetFileContent(n, Note(n));
    // Both loaders are free, yet one Update starts one download. The task count covers running and
    // waiting names alike, so it is still 4.
    pool.Update();
    EXPECT_EQ(pool.GetAllTaskNum(), 4);  // one running, three waiting
    // b ends; its loader takes c, then d, while a stalls in the other.
    ASSERT_TRUE(RunFramesUntil([&] {
        pool.Update();
        return got.size() == 3;
    }));
    // The strict order shows the queue is first in, first out. Three files through one loader
    // while the other is blocked also shows that a slow answer holds up no more than its own
    // loader.
    EXPECT_EQ(got, (std::vector<std::string>{"b=b", "c=c", "d=d"}));
    EXPECT_EQ(pool.GetAllTaskNum(), 1);
    // The stalled answer comes in the end; the server is not stopped under it.
    ASSERT_TRUE(RunFramesUntil([&] {
        pool.Update();
        return pool.GetAllTaskNum() == 0;
    }));
}

TEST_F(FetchPool, AWithdrawnNameIsNotFetchedAndARunningOneIsDropped) {
    Serve("a", "A");
    Serve("b", "B");
    // With a single loader, "b" can't start until the loader of "a" is free again.
    ResNetFileHelper pool(Url("/heads/"), 1);
    auto listener = Note("a");
    pool.GetFileContent("a", listener);
    pool.GetFileContent("b", Note("b"));
    pool.Update();  // a runs
    // The listener that was registered is passed again to withdraw it, which is why it is kept in
    // a variable here and below.
    pool.CancelGetFileContent("a", listener);
    auto other = Note("x");
    pool.GetFileContent("x", other);
    pool.CancelGetFileContent("x", other);  // withdrawn while waiting
    // Waits for the task count as well, since the callback of "b" alone wouldn't show that the
    // dropped "a" has left the pool.
    ASSERT_TRUE(RunFramesUntil([&] {
        pool.Update();
        return got.size() == 1 && pool.GetAllTaskNum() == 0;
    }));
    EXPECT_EQ(got, (std::vector<std::string>{"b=B"}));
    // The request for "a" had already gone out, so the server counts it; withdrawing it kept the
    // answer from the listener. "x" was taken out of the queue before any request was made.
    EXPECT_EQ(server.RequestCount("/heads/a"), 1);
    EXPECT_EQ(server.RequestCount("/heads/x"), 0);
}

TEST_F(DiskCache, SavesAChangedIndexOnlyAfterThirtySecondsOfRealTime) {
    ResFileHelper cache(cacheDir(), 8, "info", "info.dat");
    cache.AddFileContent("a", Tessel::AsBytes(std::string("1")));
    // The order matters: the frame advances the clock, TimeHelper picks up the new time, and the
    // cache then compares against it. At 30 frames to the second, 30 * 29 frames are 29 seconds.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Tessel::FrameLoop::Instance().RunFrame();
            Vesk::VeskEngine::Base::TimeHelper::Update();
            cache.Update();
        }
    };
    frames(30 * 29);
    EXPECT_FALSE(fs::exists(Index()));
    // Two more seconds make 31, past the limit, and the index appears without a call to Save.
    frames(30 * 2);
    EXPECT_EQ(ReadIndex(), (List{"a"}));
    // The mark is cleared: a touch alone does not save again.
    fs::remove(Index());
    // Moves the name to the recent end without adding or removing one. Another 31 seconds pass and
    // the deleted index isn't written again.
    cache.UpdateFileInfo("a");
    frames(30 * 31);
    EXPECT_FALSE(fs::exists(Index()));
}
