#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "ui/HeadFixture.h"
#include "ui/RegisterUiTypes.h"
#include "ui/head/LoadHeadMgr.h"
#include "ui/head/ResFileHelper.h"
#include "ui/head/ResNetFileHelper.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;
namespace fs = std::filesystem;

namespace {

const std::string kId = "0123456789abcdef01234567";  // 24 characters

// The URL prefix is static and outlives a test, so the constructor sets it anew to the address of
// this test's own server.
struct Heads : HeadTest {
    Heads() {
        LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD = Url("/heads/pv~");
        LoadHeadMgr::InitResFile();
    }
    static std::string Head(const std::string& tail) { return LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD + tail; }
    void Serve(const std::string& tail, const std::string& body) const {
        std::ofstream(headsDir() / ("pv~" + tail), std::ios::binary) << body;
    }
    // Makes a listener that records its tag and the width of the texture it is given: "1=4" for a
    // picture 4 wide, "1=none" if GetGo() returns null. A test that wants to withdraw a listener
    // must keep the delegate and hand the same one to ReleaseHeadTexture(). The lambda holds this,
    // so it must not run after the fixture is gone.
    HeadTextureCallback Note(std::string tag) {
        return HeadTextureCallback::FromLambda([this, tag](const std::shared_ptr<LoadHeadTextureItem>& item) {
            auto* t = item->GetGo();
            got.push_back(tag + (t ? "=" + std::to_string(t->width()) : "=none"));
        });
    }
    // Update() runs before the condition on each check, so the condition sees what that call has
    // just finished. Frames alone would not call it here.
    bool Until(const std::function<bool()>& done) {
        return RunFramesUntil([&] {
            LoadHeadMgr::Update();
            return done();
        });
    }
    std::vector<std::string> got;
};

}  // namespace

TEST_F(Heads, NamesTheCacheFileFromTheImageId) {
    // A size suffix such as "~118x118" is left out of the name, and a key without one gets
    // "_origin", so both sizes of a head can lie side by side. In the third case the slash stands
    // in place of the 4: the id still measures 24 characters, and 23 are left in the name.
    const struct {
        std::string url, name;
    } cases[] = {
        {Head(kId + "~118x118.jpg"), kId + ".jpg"},
        {Head(kId + ".png"), kId + "_origin.png"},
        {Head("0123/56789abcdef01234567~118x118.png"), "012356789abcdef01234567.png"},  // "/" dropped
        {Head(kId.substr(0, 23)), ""},                                                  // too short
        {"http://elsewhere/pv~" + kId + ".jpg", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadHeadMgr::GetLocalPath(c.url), c.name) << c.url;
    // Without a device answer the cache lies in the persistent data.
    EXPECT_EQ(*LoadHeadMgr::LOCAL_IMAGE_DIR, scratch.path().string() + "/TesselImage/");
}

// Two requests for one URL before it has loaded share one item, with a count of 2 and a single
// fetch, yet both listeners are called.
TEST_F(Heads, FetchesOnceDecodesAndServesTheNextRunFromDisk) {
    const std::string url = Head(kId + "~118x118.png");
    Serve(kId + "~118x118.png", Png(4, 3, 255, 0, 0));
    auto& mgr = *LoadHeadMgr::Instance();
    auto first = mgr.GetHeadTexture(url, Note("1"));
    auto second = mgr.GetHeadTexture(url, Note("2"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_FALSE(first->HasLoaded());
    ASSERT_TRUE(Until([&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<std::string>{"1=4", "2=4"}));
    EXPECT_EQ(server.RequestCount("/heads/pv~" + kId + "~118x118.png"), 1);
    const fs::path file = fs::path(*LoadHeadMgr::LOCAL_IMAGE_DIR) / (kId + ".png");
    ASSERT_TRUE(fs::exists(file));

    // A fresh texture cache over the same disk: the head arrives inside the request.
    mgr.ReleaseHeadTexture(first, Note("x"));
    mgr.ReleaseHeadTexture(second, Note("y"));
    // The two releases brought the count from 2 to 0, but an idle head stays cached while there
    // are 15 or fewer, so it takes ClearCache() to drop it and force the next request to go to
    // disk.
    mgr.ClearCache();
    EXPECT_EQ(mgr.cacheCount(), 0u);
    got.clear();
    auto again = mgr.GetHeadTexture(url, Note("3"));
    EXPECT_EQ(got, (std::vector<std::string>{"3=4"}));
    EXPECT_TRUE(again->HasLoaded());
    // The test still holds first, so its address cannot have been reused: a different pointer
    // proves a new item.
    EXPECT_NE(again, first);
    EXPECT_EQ(server.RequestCount("/heads/pv~" + kId + "~118x118.png"), 1);
}

// HasLoaded() means that the attempt is over, not that it worked: after a failure it is true,
// GetGo() is null and the listener is still called.
TEST_F(Heads, BytesThatDoNotDecodeAreNotKept) {
    const std::string url = Head(kId + ".jpg");
    Serve(kId + ".jpg", "not a picture at all");
    auto& mgr = *LoadHeadMgr::Instance();
    auto item = mgr.GetHeadTexture(url, Note("1"));
    ASSERT_TRUE(Until([&] { return item->HasLoaded(); }));
    EXPECT_EQ(got, (std::vector<std::string>{"1=none"}));
    EXPECT_TRUE(Logged(url + " tex LoadImage failed"));
    EXPECT_FALSE(fs::exists(fs::path(*LoadHeadMgr::LOCAL_IMAGE_DIR) / (kId + "_origin.jpg")));

    // A failed fetch and a URL that is no head image: loaded, no texture, nothing on disk.
    auto missing = mgr.GetHeadTexture(Head("ffffffffffffffffffffffff.png"), Note("2"));
    auto foreign = mgr.GetHeadTexture("http://127.0.0.1:1/other.png", Note("3"));
    ASSERT_TRUE(Until([&] { return missing->HasLoaded() && foreign->HasLoaded(); }));
    EXPECT_TRUE(Logged("content is null"));
    EXPECT_EQ(server.RequestCount("/heads/pv~.jpg"), 1);  // a foreign key is asked for as ".jpg"
    for (const auto& entry : fs::directory_iterator(*LoadHeadMgr::LOCAL_IMAGE_DIR))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(Heads, AWithdrawnFetchStartsAgainForTheNextHolder) {
    const std::string url = Head(kId + ".png");
    Serve(kId + ".png", Png(2, 2, 0, 255, 0));
    auto& mgr = *LoadHeadMgr::Instance();
    auto listener = Note("1");
    auto item = mgr.GetHeadTexture(url, listener);
    mgr.ReleaseHeadTexture(item, listener);  // still waiting: the fetch is withdrawn
    EXPECT_EQ(LoadHeadMgr::netHelper->GetAllTaskNum(), 0);
    auto back = mgr.GetHeadTexture(url, Note("2"));
    // The item stayed in the cache with no holders, so the second request takes it up again and
    // has to queue a new fetch for it.
    EXPECT_EQ(back, item);
    ASSERT_TRUE(Until([&] { return back->HasLoaded(); }));
    EXPECT_EQ(got, (std::vector<std::string>{"2=2"}));
}

TEST_F(Heads, AHeadAskedAgainWhileItsWithdrawnFetchRunsIsFetchedOnce) {
    const std::string url = Head(kId + ".png");
    Serve(kId + ".png", Png(2, 2, 0, 255, 0));
    // The stalled answer keeps the request running long enough for the release and the second
    // request to fall inside it.
    server.SetFault("/heads/pv~" + kId + ".png",
                    {.kind = Vesk::Serve::Fault::Kind::Stall, .after = -1, .milliseconds = 300});
    auto& mgr = *LoadHeadMgr::Instance();
    auto listener = Note("1");
    auto item = mgr.GetHeadTexture(url, listener);
    // Waiting for the server's count ensures that the fetch has really left the queue. Released
    // any earlier, it would be withdrawn while waiting, which is the case of the test above.
    ASSERT_TRUE(Until([&] { return server.RequestCount("/heads/pv~" + kId + ".png") == 1; }));  // running
    mgr.ReleaseHeadTexture(item, listener);
    auto back = mgr.GetHeadTexture(url, Note("2"));
    ASSERT_TRUE(Until([&] { return back->HasLoaded(); }));
    EXPECT_EQ(got, (std::vector<std::string>{"2=2"}));
    // A second fetch left in the queue would need more updates to start, so a few are run before
    // the counts are checked.
    for (int i = 0; i < 5; ++i) LoadHeadMgr::Update();
    EXPECT_EQ(LoadHeadMgr::netHelper->GetAllTaskNum(), 0);  // nothing left waiting to fetch again
    EXPECT_EQ(server.RequestCount("/heads/pv~" + kId + ".png"), 1);
    EXPECT_FALSE(Logged("a waiting name has no task"));
}

TEST_F(Heads, TheTextureCacheShrinksOneIdleHeadPerRelease) {
    auto& mgr = *LoadHeadMgr::Instance();
    std::vector<std::shared_ptr<LoadHeadTextureItem>> items;
    auto none = HeadTextureCallback();
    for (int i = 0; i < 16; ++i) items.push_back(mgr.GetHeadTexture("k" + std::to_string(i), none));
    ASSERT_TRUE(Until([&] { return items.back()->HasLoaded(); }));
    // Setting the count directly makes k3 idle without the eviction that ReleaseHeadTexture()
    // would carry out.
    items[3]->refCount = 0;  // idle, but 16 are cached
    // With 16 cached, this release evicts one idle head, k3, which comes before k5. The release of
    // k6 then finds 15 and evicts none, whereas ClearCache() takes one whatever the number,
    // leaving 14.
    mgr.ReleaseHeadTexture(items[5], none);
    EXPECT_EQ(mgr.cacheCount(), 15u);  // k3 went, k5 (now idle) stays while 15 or fewer remain
    mgr.ReleaseHeadTexture(items[6], none);
    EXPECT_EQ(mgr.cacheCount(), 15u);
    mgr.ClearCache();  // one idle head, not all
    EXPECT_EQ(mgr.cacheCount(), 14u);
    auto k3 = mgr.GetHeadTexture("k3", none);
    EXPECT_NE(k3, items[3]);
    EXPECT_FALSE(items[3]->HasLoaded());
}

TEST_F(Heads, ANewHeadTakesTheSlotOfTheHeadEvictedLast) {
    auto& mgr = *LoadHeadMgr::Instance();
    std::vector<std::shared_ptr<LoadHeadTextureItem>> items;
    auto none = HeadTextureCallback();
    for (int i = 0; i < 16; ++i) items.push_back(mgr.GetHeadTexture("k" + std::to_string(i), none));
    items[3]->refCount = 0;
    items[7]->refCount = 0;
    mgr.ClearCache();  // k3, then k7: slot 7 is the one freed last
    mgr.ClearCache();
    auto a = mgr.GetHeadTexture("a", none);  // into slot 7
    auto b = mgr.GetHeadTexture("b", none);  // into slot 3
    // The heads must have loaded first, because the loop below reads a false HasLoaded() as a sign
    // of eviction.
    ASSERT_TRUE(Until([&] { return a->HasLoaded() && b->HasLoaded() && items.back()->HasLoaded(); }));
    for (const auto& idle : {a, b, items[5]}) idle->refCount = 0;
    std::vector<std::string> evicted;
    for (int i = 0; i < 3; ++i) {
        mgr.ClearCache();
        for (const auto& idle : {a, b, items[5]})
            if (!idle->HasLoaded() && std::find(evicted.begin(), evicted.end(), idle->key()) == evicted.end())
                evicted.push_back(idle->key());
    }
    // Eviction goes by slot, not by age: b sits in slot 3, k5 in slot 5 and a in slot 7, although
    // a was asked for before b.
    EXPECT_EQ(evicted, (std::vector<std::string>{"b", "k5", "a"}));
}

TEST_F(Heads, ScriptsAskForAHeadAndGiveItBack) {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterDeviceTypes(types);
    RegisterRenderTypes(types);
    RegisterCanvasTypes(types);
    RegisterUiTypes(types);
    Serve(kId + ".png", Png(3, 5, 0, 0, 255));
    ScriptMachine lua;
    // url, onHead and item are globals because the second chunk needs them, above all the same
    // onHead function to release with. M is local and ends with this chunk.
    lua.Run(R"(
        local M = Vesk.VeskEngine.UI.LoadHeadMgr
        url = M.UPLOAD_IMAGE_URL_HEAD .. ")" +
                kId + R"(.png"
        assert(M.GetLocalPath(url) == ")" +
                kId + R"(_origin.png")
        onHead = function(item) got = item end
        item = M.Instance:GetHeadTexture(url, onHead)
        assert(not item:HasLoaded() and item.key == url and item.refCount == 1)
    )",
            "=ask");
    ASSERT_TRUE(Until([] { return LoadHeadMgr::netHelper->GetAllTaskNum() == 0; }));
    lua.Run(R"(
        assert(got == item and item:HasLoaded())
        assert(item:GetGo().width == 3 and item:GetGo().height == 5)
        Vesk.VeskEngine.UI.LoadHeadMgr.Instance:ReleaseHeadTexture(item, onHead)
        assert(item.refCount == 0)
    )",
            "=release");
    EXPECT_FALSE(Logged("Assert"));
}

TEST_F(Heads, AnEvictedHeadIsNeverLoaded) {
    Serve(kId + ".png", Png(2, 2, 0, 255, 0));
    auto& mgr = *LoadHeadMgr::Instance();
    auto item = mgr.GetHeadTexture(Head(kId + ".png"), Note("1"));
    item->refCount = 0;  // a holder that gave its count back but still listens
    mgr.ClearCache();
    EXPECT_EQ(mgr.cacheCount(), 0u);
    EXPECT_EQ(LoadHeadMgr::netHelper->GetAllTaskNum(), 0);
    // Nothing is expected to happen, so there is no condition to wait for. Ten fixed rounds give a
    // stray fetch the chance to show itself.
    for (int i = 0; i < 10; ++i) {
        LoadHeadMgr::Update();
        FrameLoop::Instance().RunFrame();
    }
    EXPECT_FALSE(item->HasLoaded());
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(server.RequestCount("/heads/pv~" + kId + ".png"), 0);
}
