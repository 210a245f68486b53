/*
 * Fetches asset bundles by URL and version and checks when the cache answers instead of the
 * server. One sequence runs through the test, and each step relies on what the earlier ones left
 * in the cache. The server's running request count tells a download from a cache hit, so adding or
 * moving a fetch changes the numbers expected after it.
 */
#include "WebFixture.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/web/DownloadHandlerBundle.h"
#include "engine/web/WebRequest.h"
#include "pack/BundleWriter.h"

using namespace Tessel;
using VeskTest::WebTest;

namespace {

// Returns once the operation is done, whether it succeeded or failed, so callers check the result
// themselves. EXPECT is used because ASSERT cannot return from a function that has a value to give
// back.
std::shared_ptr<WebRequest> Fetch(const std::string& url, std::int64_t version) {
    auto request = WebRequest::GetBundle(url, version);
    auto operation = request->SendWebRequest();
    EXPECT_TRUE(WebTest::RunFramesUntil([&] { return operation->isDone(); })) << url;
    return request;
}

// Null when there is no asset or it is not a Bundle, which is how the failed fetch is checked
// below. The request must have a download handler.
Bundle* BundleOf(const WebRequest& request) {
    return dynamic_cast<Bundle*>(request.downloadHandler()->asset().Get());
}

}  // namespace

TEST_F(WebTest, BundlesComeWholeAndAreKeptByVersion) {
    DownloadHandlerBundle::Register();
    // The count of 1 expected below relies on this directory holding no version 2 of the bundle
    // yet.
    BundleCache::Instance().SetDirectory((scratch.path() / "cache").string());
    auto packed = VeskPack::PackBundle("hero.ab", {{"note.txt", ToBytes("hello")}});
    scratch.Write("hero.ab", std::string(packed.bytes.begin(), packed.bytes.end()));
    scratch.Write("broken.ab", "not a bundle at all");

    auto first = Fetch(Url("/hero.ab"), 2);
    ASSERT_EQ(first->result(), WebResult::Success) << first->error().value_or("");
    Bundle* bundle = BundleOf(*first);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"note"});
    bundle->Unload(true);

    auto again = Fetch(Url("/hero.ab"), 2);  // the same version: from the cache
    ASSERT_NE(BundleOf(*again), nullptr);
    EXPECT_EQ(server.RequestCount("/hero.ab"), 1);
    BundleOf(*again)->Unload(true);

    auto newer = Fetch(Url("/hero.ab"), 3);  // another version goes to the server
    ASSERT_NE(BundleOf(*newer), nullptr);
    EXPECT_EQ(server.RequestCount("/hero.ab"), 2);
    BundleOf(*newer)->Unload(true);

    auto broken = Fetch(Url("/broken.ab"), 1);
    EXPECT_NE(broken->result(), WebResult::Success);
    EXPECT_EQ(BundleOf(*broken), nullptr);
    EXPECT_FALSE(BundleCache::Instance().IsCached(Url("/broken.ab"), 1));  // nothing unverified is kept

    // Kept bytes that were damaged on disk fail once and go; the next request downloads again.
    BundleCache::Instance().Store(Url("/hero.ab"), 3, ToBytes("damaged"));
    auto damaged = Fetch(Url("/hero.ab"), 3);
    EXPECT_NE(damaged->result(), WebResult::Success);
    EXPECT_FALSE(BundleCache::Instance().IsCached(Url("/hero.ab"), 3));
    auto healed = Fetch(Url("/hero.ab"), 3);
    ASSERT_NE(BundleOf(*healed), nullptr);
    // The count goes from 2 to 3 over the last two fetches, so only one of them reached the
    // server: the damaged copy failed without a download.
    EXPECT_EQ(server.RequestCount("/hero.ab"), 3);
    BundleOf(*healed)->Unload(true);
}
