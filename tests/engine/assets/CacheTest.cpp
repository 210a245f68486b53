/*
 * Checks a bundle cache that keeps bytes under a key and a version number, first through direct
 * calls and then through versioned file loads. The cache is one shared instance, so the fixture
 * points it at a directory under its own scratch folder before a test body runs. LoadText drives a
 * whole load: request, one frame, asset text, unload.
 */
#include "engine/assets/AssetsFixture.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/SafeFile.h"

using namespace Tessel;

namespace {

struct Cache : AssetsTest::AssetsFixture {
    Cache() { BundleCache::Instance().SetDirectory(scratch / "cache"); }

    /// The text of the bundle that a cached load of `path` gives.
    std::string LoadText(const std::string& path, std::int32_t version) {
        // The result is read after one frame; a failed load leaves a null bundle, which is
        // reported as "(none)".
        auto request = BundleCache::Instance().LoadFromFileAsync(path, version);
        Frame();
        if (!request->bundle()) return "(none)";
        std::string text = request->bundle()->LoadAsset<TextAsset>("t")->text();
        // The text has been copied into a string by now, because unloading with true takes the
        // loaded assets away too.
        request->bundle()->Unload(true);
        return text;
    }
};

}  // namespace

TEST_F(Cache, KeepsOneVersionPerKeyUntilEmptied) {
    auto& cache = BundleCache::Instance();
    const std::string key = "http://127.0.0.1/res/a.ab";
    EXPECT_TRUE(cache.Store(key, 3, AsBytes("three")));
    EXPECT_EQ(cache.Find(key, 3), ToBytes("three"));
    EXPECT_FALSE(cache.Find(key, 4));
    EXPECT_FALSE(cache.Find("http://127.0.0.1/res/b.ab", 3));

    EXPECT_TRUE(cache.Store(key, 4, AsBytes("four")));
    EXPECT_FALSE(cache.IsCached(key, 3)) << "a new version replaces the old";
    EXPECT_TRUE(cache.IsCached(key, 4));
    EXPECT_FALSE(cache.Store(key, -1, AsBytes("none")));

    EXPECT_TRUE(cache.Clear());
    EXPECT_FALSE(cache.IsCached(key, 4));
    cache.SetDirectory("");
    EXPECT_FALSE(cache.Store(key, 1, AsBytes("x"))) << "nothing is kept without a directory";
}

TEST_F(Cache, LoadsAFileAgainOnlyWhenItsVersionChanges) {
    const std::string path = scratch / "t.ab";
    ASSERT_TRUE(ReplaceFile(path, Pack("t.ab", {{"t.txt", "first"}})));
    EXPECT_EQ(LoadText(path, 7), "first");
    ASSERT_TRUE(ReplaceFile(path, Pack("t.ab", {{"t.txt", "second"}})));
    // The file already holds "second", so only bytes kept by the first load can give this answer.
    EXPECT_EQ(LoadText(path, 7), "first") << "the kept bytes of version 7";
    EXPECT_EQ(LoadText(path, -1), "second") << "a negative version bypasses the cache";
    EXPECT_EQ(LoadText(path, 7), "first");
    EXPECT_EQ(LoadText(path, 8), "second");
    EXPECT_EQ(LoadText("file://" + path, 8), "second");

    // Kept bytes that are no bundle are dropped, and the file is read and kept again.
    ASSERT_TRUE(BundleCache::Instance().Store(path, 9, AsBytes("garbage")));
    EXPECT_EQ(LoadText(path, 9), "second");
    EXPECT_EQ(BundleCache::Instance().Find(path, 9), ReadWholeFile(path));

    // With the kept bytes and the file both gone, version 9 has no source left.
    EXPECT_TRUE(BundleCache::Instance().Clear());
    std::filesystem::remove(path);
    EXPECT_EQ(LoadText(path, 9), "(none)");
    EXPECT_EQ(errors.size(), 1u);
}
