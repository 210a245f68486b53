/*
 * Follows a loader handle from request to completion and on to its return to the loader.
 * ReadyToWork asks for an id, the client's OK reports completion, and only Combine makes the
 * result current and releases the previous copy. OK may arrive inside ReadyToWork or in a later
 * frame, so the tests check the client's counters both straight after the call and after running
 * frames.
 */
#include <gtest/gtest.h>

#include "DuckFixture.h"
#include "engine/render/Material.h"

using namespace Vesk::VeskEngine::Game;
using Tessel::Object;
using VeskTest::RecordingClient;

namespace {

struct Handle : VeskTest::DuckFixture {
    Handle() : client(std::make_shared<RecordingClient>()) {
        client->distance = 1;
        handle = Loader().GenDuckResult(client, client, Define::ResType_Normal, {});
    }
    // The fixture keeps the client alive, because a handle does not: once the last outside
    // reference is dropped, the client is no longer served.
    std::shared_ptr<RecordingClient> client;
    std::shared_ptr<DuckResult> handle;
};

}  // namespace

TEST_F(Handle, CompletesAtOnceForNoneAndForTheCurrentId) {
    // Id 0 means no resource. Nothing has to be loaded, so OK arrives before ReadyToWork returns.
    handle->ReadyToWork(0);
    EXPECT_EQ(client->oks, 1);
    EXPECT_TRUE(handle->done());
    handle->Combine();
    EXPECT_EQ(handle->ob(), nullptr);

    const int box = Model("MMO/Model/Box");
    // Combining inside OK makes the copy current as soon as it arrives. The second request for box
    // relies on this to find its id already current.
    client->onOK = [&] { handle->Combine(); };
    handle->ReadyToWork(box);
    EXPECT_EQ(client->oks, 1) << "a copy comes later";
    EXPECT_TRUE(handle->load());
    ASSERT_TRUE(FramesUntil([&] { return client->oks == 2; }));
    Object* copy = handle->ob();
    ASSERT_NE(copy, nullptr);

    handle->ReadyToWork(box);
    EXPECT_EQ(client->oks, 3) << "the id is already current";
    EXPECT_FALSE(handle->load());
    EXPECT_EQ(handle->ob(), copy) << "Combine changed nothing";
    EXPECT_EQ(client->crashes, 0);
}

TEST_F(Handle, ANewRequestWithdrawsThePendingOneAndKeepsTheOldObjectUntilCombined) {
    const int a = Model("MMO/Model/A"), b = Model("MMO/Model/B"), c = Model("MMO/Model/C");
    client->onOK = [&] { handle->Combine(); };
    handle->ReadyToWork(a);
    ASSERT_TRUE(FramesUntil([&] { return client->oks == 1; }));
    Object* first = handle->ob();
    ASSERT_NE(first, nullptr);

    // Without Combine in the callback, completion and the exchange of objects can be observed
    // separately.
    client->onOK = nullptr;
    handle->ReadyToWork(b);
    handle->ReadyToWork(c);  // withdraws b
    ASSERT_TRUE(FramesUntil([&] { return client->oks == 2; }));
    // These extra frames give a late answer for b the chance to show up as a third OK.
    Frames(30);
    EXPECT_EQ(client->oks, 2) << "only c completes";
    EXPECT_EQ(handle->ob(), first) << "the old copy stays until Combine";
    EXPECT_EQ(Loader().FindRes(b)->waitCount(), 0u);

    handle->Combine();
    EXPECT_NE(handle->ob(), first);
    EXPECT_EQ(handle->using_path(), "MMO/Model/C");
    // The count follows the returned copies: A's goes back here and gives 1, and C's goes back
    // after the request for 0 and gives 2. A cached copy is kept alive, so its name can still be
    // read.
    EXPECT_EQ(Define::cacheCount, 1) << "the previous copy went back to the loader";
    EXPECT_EQ(first->name(), "A(Clone)");

    handle->ReadyToWork(0);
    handle->Combine();
    EXPECT_EQ(handle->ob(), nullptr);
    EXPECT_EQ(handle->res_ob(), nullptr);
    EXPECT_EQ(Define::cacheCount, 2);
    EXPECT_THROW((void)handle->using_path(), std::exception) << "no current item";
}

TEST_F(Handle, DisposingInsideCrashSkipsTheLaterOK) {
    const int missing = Vesk::VeskEngine::Utils::StrForNH::AddStr("MMO/Model/Missing");
    // A failed load calls Crash and then OK. Disposing the handle between the two shows whether
    // the second call still follows. The base method runs first so that the crash is counted.
    struct Disposer : RecordingClient {
        std::shared_ptr<DuckResult> h;
        void Crash(const std::string& log) override {
            RecordingClient::Crash(log);
            h->Dispose();
        }
    };
    auto disposer = std::make_shared<Disposer>();
    disposer->h = Loader().GenDuckResult(disposer, disposer, Define::ResType_Normal, {});
    disposer->h->ReadyToWork(missing);
    ASSERT_TRUE(FramesUntil([&] { return disposer->crashes == 1; }));
    EXPECT_EQ(disposer->oks, 0) << "served by a loader turn";

    // The record already failed above, so no frame is needed and both calls happen before
    // ReadyToWork returns.
    disposer->h->ReadyToWork(missing);  // the failed record answers inside the request
    EXPECT_EQ(disposer->crashes, 2);
    EXPECT_EQ(disposer->oks, 1) << "served inside ReadyToWork, OK still comes";
}

TEST_F(Handle, DelReturnsItToTheFreeListForTheNextClient) {
    handle->Del();
    // If a second Del listed the handle again, two clients could be given the same one. The fresh
    // handle below shows that it is listed only once.
    handle->Del();  // twice is harmless
    auto other = std::make_shared<RecordingClient>();
    auto again = Loader().GenDuckResult(other, other, Define::ResType_UI, {});
    EXPECT_EQ(again, handle);
    EXPECT_EQ(again->resType(), Define::ResType_UI);
    auto fresh = Loader().GenDuckResult(other, other, Define::ResType_UI, {});
    EXPECT_NE(fresh, handle) << "listed once";
}

TEST_F(Handle, AClientThatHasGoneIsNeverServedAndBlocksNobody) {
    const int box = Model("MMO/Model/Box");
    auto gone = std::make_shared<RecordingClient>();
    auto orphan = Loader().GenDuckResult(gone, gone, Define::ResType_Normal, {});
    // The orphan asks first, so it stands ahead of the fixture's handle for the same resource. Its
    // lost client must not hold up the request behind it.
    orphan->ReadyToWork(box);
    handle->ReadyToWork(box);
    gone.reset();  // dropped without Del
    ASSERT_TRUE(FramesUntil([&] { return client->oks == 1; }));
    EXPECT_EQ(orphan->ob(), nullptr);
    EXPECT_THROW(orphan->GetLen(nullptr), std::exception);
}
