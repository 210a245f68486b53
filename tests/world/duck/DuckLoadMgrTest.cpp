/*
 * Exercises the pooled loader through client handles on a stepped frame loop, from first request
 * to teardown. A request waits on a record for its path; once the resource is loaded, visits to
 * the record's shard hand out copies, and disposing a handle parks its copy for reuse or destroys
 * it. Limits and counters are static fields of DuckDefine, which tests change directly and read
 * back. Since most results arrive on a later frame, the tests step frames until a condition holds,
 * or by five to cover one visit. The last test checks the counters against the records during a
 * random walk.
 */
#include <gtest/gtest.h>

#include <random>

#include "DuckFixture.h"
#include "base/UMainData.h"
#include "engine/assets/Template.h"
#include "engine/render/Material.h"
#include "resources/ResItem.h"
#include "world/duck/DuckMat.h"

using namespace Vesk::VeskEngine::Game;
using Tessel::Object;
using Tessel::SceneObject;
using VeskTest::Received;

namespace {

/// 0 to n - 1, the same sequence every run.
int Pick(int n) {
    // The engine keeps its state between calls, so repeating a result needs the same calls in the
    // same order. The distribution may map numbers differently in another standard library. n must
    // be at least 1, or the range is invalid.
    static std::mt19937 engine(7);
    return std::uniform_int_distribution<int>(0, n - 1)(engine);
}

struct Pooled : VeskTest::DuckFixture {
    /// Frames until every one has received something.
    static bool Served(const std::vector<std::shared_ptr<Received>>& all) {
        // Gives up after the frame limit and returns false, so callers assert on the result. An
        // empty list counts as served, and a null delivery counts as having received something.
        return FramesUntil([&] {
            for (const auto& r : all)
                if (r->objects.empty()) return false;
            return true;
        });
    }
    // Takes the latest delivery. The result is null when nothing came, and also when the object is
    // not a scene object, as with a material.
    static SceneObject* Got(const std::shared_ptr<Received>& r) {
        return r->objects.empty() ? nullptr : dynamic_cast<SceneObject*>(r->objects.back().Get());
    }
};

}  // namespace

TEST_F(Pooled, GivesEachClientInRangeItsOwnCopyOnePerVisitAndReusesParkedCopies) {
    const int box = Model("MMO/Model/Box");
    auto first = std::make_shared<Received>(), second = std::make_shared<Received>();
    auto a = Client(5, first), b = Client(5, second);
    a->ReadyToWork(box);
    b->ReadyToWork(box);
    EXPECT_TRUE(first->objects.empty()) << "a copy comes from a loader turn";
    // Waits for the first copy without counting frames, because loading takes an unspecified
    // number of them. From that visit on the count is exact: four frames bring nothing, the fifth
    // is the next visit.
    ASSERT_TRUE(FramesUntil([&] { return !first->objects.empty(); }));
    EXPECT_TRUE(second->objects.empty()) << "one new copy per visit";
    Frames(4);
    EXPECT_TRUE(second->objects.empty()) << "the shard is visited every fifth frame";
    Frame();
    ASSERT_EQ(second->objects.size(), 1u);

    SceneObject* copyA = Got(first);
    SceneObject* copyB = Got(second);
    ASSERT_TRUE(copyA && copyB);
    EXPECT_NE(copyA, copyB);
    EXPECT_EQ(copyA->name(), "Box(Clone)");
    // A copy is delivered while still hanging under the pool, and the recording callback does not
    // move it.
    EXPECT_EQ(copyA->transform()->parent(), Loader().cachePool());
    auto* box0 = dynamic_cast<Tessel::Template*>(a->duckResult()->res_ob());
    ASSERT_NE(box0, nullptr);
    EXPECT_EQ(a->duckResult()->ob(), copyA);
    EXPECT_EQ(a->duckResult()->using_path(), "MMO/Model/Box");

    // The order of these two calls sets the parking order, which the checks on copyA and copyB
    // below rely on.
    a->Dispose();
    b->Dispose();
    EXPECT_EQ(Define::cacheCount, 2);
    EXPECT_TRUE(Object::IsAlive(copyA));
    EXPECT_FALSE(Loader().cachePool()->sceneObject()->activeSelf());

    auto third = std::make_shared<Received>(), fourth = std::make_shared<Received>();
    auto c = Client(1, third), d = Client(1, fourth);
    c->ReadyToWork(box);
    d->ReadyToWork(box);
    // Five frames hold one visit to the shard wherever in its cycle they start, so both copies
    // must come from that single visit.
    Frames(5);
    ASSERT_EQ(third->objects.size(), 1u);
    ASSERT_EQ(fourth->objects.size(), 1u) << "parked copies are not limited per visit";
    EXPECT_EQ(Got(third), copyA) << "oldest parked first";
    EXPECT_EQ(Got(fourth), copyB);
    EXPECT_EQ(Define::cacheCount, 0);
}

TEST_F(Pooled, ServesByDistanceFromTheFollowedPoint) {
    const int box = Model("MMO/Model/Box");
    auto near = std::make_shared<Received>(), far = std::make_shared<Received>(), edge = std::make_shared<Received>(),
         lost = std::make_shared<Received>();
    auto n = Client(3, near), f = Client(25, far), e = Client(20, edge);
    auto* gone = SceneObject::Create("gone");
    gone->transform()->set_position({40, 0, 0});
    auto l = Loader().SimpleLoad(gone->transform(), Tessel::Delegate<void(Object*)>(lost, &Received::On), 1);
    // The object stood at 40, well out of range, so being served shows that the missing transform
    // decides and not its old position.
    Object::DestroyImmediate(gone);  // a client without its transform is always in range
    // The two clients out of range ask first, which shows that waiting requests do not hold up
    // those behind them.
    for (auto* c : {&f, &e, &n, &l}) (*c)->ReadyToWork(box);
    ASSERT_TRUE(Served({near, lost}));
    // Thirty frames are six visits, enough to show that the others are refused and not merely
    // late.
    Frames(30);
    EXPECT_TRUE(edge->objects.empty()) << "a new copy needs to be strictly nearer than loadDis";
    EXPECT_TRUE(far->objects.empty());

    n->Dispose();  // parks its copy, which a client at exactly loadDis may take
    Frames(5);
    ASSERT_EQ(edge->objects.size(), 1u);
    EXPECT_TRUE(far->objects.empty());

    // The client at 25 now passes the strict test against 30. The one parked copy is held by the
    // client at 20, so this one is new.
    Define::loadDis = 30;  // read at the next decision
    Frames(5);
    EXPECT_EQ(far->objects.size(), 1u);
}

TEST_F(Pooled, ANewCopyGoesToTheFirstInRangeOrWithoutMinLoadToTheNearest) {
    const int box = Model("MMO/Model/Box");
    Define::minLoad = false;
    std::vector<std::shared_ptr<Received>> got;
    std::vector<std::shared_ptr<SmallDuck>> clients;
    // Without minLoad the copy goes to the second client: 3 is nearer than 5, and of the two at 3
    // it asked earlier.
    for (float d : {5.f, 3.f, 3.f}) {
        got.push_back(std::make_shared<Received>());
        clients.push_back(Client(d, got.back()));
        clients.back()->ReadyToWork(box);
    }
    ASSERT_TRUE(FramesUntil([&] { return !got[1]->objects.empty(); }));
    EXPECT_TRUE(got[0]->objects.empty());
    EXPECT_TRUE(got[2]->objects.empty()) << "the earliest of two at one distance";

    // Two clients still wait, at 5 and at 3. The one at 5 wins now although the other is nearer,
    // because it asked first and is in range.
    Define::minLoad = true;
    Frames(5);
    EXPECT_EQ(got[0]->objects.size(), 1u) << "first in request order";
    EXPECT_TRUE(got[2]->objects.empty());
}

TEST_F(Pooled, AMaterialIsOneSharedObjectCompleteInsideTheRequestOnceLoaded) {
    const int mat = Bundle("MMO/Mat/Skin", {{"Skin.material.json", R"({"shader": "UI/Default"})"}});
    auto first = std::make_shared<Received>(), second = std::make_shared<Received>();
    auto a = Client(100, first);  // distance does not matter for a shared object
    a->ReadyToWork(mat);
    ASSERT_TRUE(Served({first}));
    auto* shared = dynamic_cast<Tessel::Material*>(first->objects[0].Get());
    ASSERT_NE(shared, nullptr);

    auto b = Client(100, second);
    b->ReadyToWork(mat);
    // No frame runs between the request and this check, so a caller must be ready for its callback
    // to fire before ReadyToWork returns.
    ASSERT_EQ(second->objects.size(), 1u) << "inside ReadyToWork";
    EXPECT_EQ(second->objects[0].Get(), shared);
    const auto& handle = *b->duckResult();
    // For a shared object the handle's object and its resource are the same pointer, unlike a
    // model, where one is a copy and the other the template.
    EXPECT_EQ(handle.ob(), shared);
    EXPECT_EQ(handle.res_ob(), shared);
    ASSERT_NE(handle.duckMat(), nullptr);
    EXPECT_EQ(handle.duckMat(), a->duckResult()->duckMat()) << "one material handle per record";
    EXPECT_EQ(handle.duckMat()->GetBaseMaterial(true), shared);

    a->Del();
    b->Del();
    Frames(5);
    EXPECT_TRUE(Object::IsAlive(shared)) << "clients never destroy a shared object";
}

TEST_F(Pooled, AFailedLoadCrashesThenCompletesEveryRequestWithNothing) {
    const int missing = Vesk::VeskEngine::Utils::StrForNH::AddStr("MMO/Model/Missing");
    auto first = std::make_shared<Received>(), later = std::make_shared<Received>();
    auto a = Client(1, first);
    a->ReadyToWork(missing);
    ASSERT_TRUE(Served({first}));
    // The simple client passes null to its callback for both notices, so a callback has to accept
    // null and may see it twice for one request.
    EXPECT_EQ(first->nulls, 2) << "once from Crash, once from OK";
    EXPECT_TRUE(Logged("load MMO/Model/Missing crash"));
    // A failed load gives back its place among the loads in flight; otherwise failures would use
    // up the limit and stall later loads.
    EXPECT_EQ(Define::loadCount, 0);

    auto b = Client(1, later);
    b->ReadyToWork(missing);
    EXPECT_EQ(later->nulls, 2) << "a failed record answers inside the request";
    EXPECT_EQ(b->duckResult()->ob(), nullptr);
}

TEST_F(Pooled, ParksUpToTheLimitAndDestroysTheRest) {
    const int box = Model("MMO/Model/Box");
    // The first Dispose raises the count from 0 to 1. The second finds the limit of 1 reached, so
    // its copy is destroyed.
    Define::cacheMaxLimit = 1;
    auto first = std::make_shared<Received>(), second = std::make_shared<Received>();
    auto a = Client(1, first), b = Client(1, second);
    a->ReadyToWork(box);
    b->ReadyToWork(box);
    ASSERT_TRUE(Served({first, second}));
    a->Dispose();
    b->Dispose();
    EXPECT_EQ(Define::cacheCount, 1);
    EXPECT_TRUE(Object::IsAlive(Got(first)));
    EXPECT_FALSE(Object::IsAlive(Got(second))) << "destroyed at once instead of parked";
}

TEST_F(Pooled, ANoCacheResourceIsGivenBackWithItsLastClient) {
    const int box = Model("MMO/Model/Once");
    auto got = std::make_shared<Received>();
    auto a = Client(1, got, Define::ResType_NoCache);
    a->ReadyToWork(box);
    ASSERT_TRUE(Served({got}));
    // Holding the record lets the test watch it go from done to not done when the last client
    // leaves.
    auto record = Loader().FindRes(box);
    ASSERT_TRUE(record && record->done());
    EXPECT_FALSE(record->needCache());
    EXPECT_EQ(Vesk::VeskEngine::Base::ResManager::Instance().GetRes("MMO/Model/Once"), nullptr) << "not cached";
    auto* go = dynamic_cast<Tessel::Template*>(record->resOb());
    ASSERT_NE(go, nullptr);

    a->Dispose();
    EXPECT_FALSE(Object::IsAlive(Got(got))) << "never parked";
    EXPECT_FALSE(record->done()) << "released at once";
    EXPECT_FALSE(Object::IsAlive(go)) << "its item destroyed";
    EXPECT_EQ(Define::cacheCount, 0);

    // A disposed handle can be used for a new request. The receiver keeps its first entry, so the
    // second delivery brings the size to 2.
    a->ReadyToWork(box);  // loads again
    ASSERT_TRUE(FramesUntil([&] { return got->objects.size() == 2; }));
    EXPECT_TRUE(Object::IsAlive(Got(got)));
}

TEST_F(Pooled, SwitchesOffTheLaterChildrenOfANumberedSkillEffect) {
    const struct {
        const char* path;
        std::vector<std::string> children;
        // In Fire all names are numbers, so the first two children stay on and the later ones go
        // off. In Mixed the "x" keeps all three on, and Ice does not lie under the Skill folder.
        std::vector<bool> active;
    } cases[] = {
        {"MMO/Effect/Skill/Fire", {"1", "2", "3", "4"}, {true, true, false, false}},
        {"MMO/Effect/Skill/Mixed", {"1", "x", "3"}, {true, true, true}},
        {"MMO/Effect/Other/Ice", {"1", "2", "3"}, {true, true, true}},
    };
    for (const auto& c : cases) {
        const int id = Model(c.path, c.children);
        auto got = std::make_shared<Received>();
        auto client = Client(1, got);
        client->ReadyToWork(id);
        ASSERT_TRUE(Served({got})) << c.path;
        const auto& children = Got(got)->transform()->children();
        // Children are switched off, not removed, so the count must match before the flags are
        // compared one by one.
        ASSERT_EQ(children.size(), c.active.size()) << c.path;
        for (std::size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->sceneObject()->activeSelf(), c.active[i]) << c.path << " child " << i;
    }
}

TEST_F(Pooled, DemandDecaysAndAnUnusedRecordIsReleasedByADestroyingVisit) {
    const int box = Model("MMO/Model/Box");
    std::vector<std::shared_ptr<Received>> got;
    std::vector<std::shared_ptr<SmallDuck>> clients;
    for (int i = 0; i < 3; ++i) {
        got.push_back(std::make_shared<Received>());
        clients.push_back(Client(1, got.back()));
        clients.back()->ReadyToWork(box);
    }
    ASSERT_TRUE(Served(got));
    auto record = Loader().FindRes(box);
    const auto item = Vesk::VeskEngine::Base::ResManager::Instance().GetRes("MMO/Model/Box");
    ASSERT_NE(item, nullptr);
    // The count is taken while the record holds its reference, so the later check for one less
    // does not depend on who else holds the item.
    const int held = item->refCount();
    for (auto& c : clients) c->Del();
    EXPECT_EQ(Define::cacheCount, 3);
    // Demand still stands at 3 after the clients have left. It falls over later visits, which
    // keeps the copies parked for a while in case they are wanted again.
    EXPECT_EQ(record->needCount(), 3);

    // A shard sizes every 30 of its visits (its timer is lowered by one frame a visit); parked copies
    // above the demand go one per destroying visit as the demand halves: 3 -> 1 -> 0.
    std::vector<int> parked;
    // Each pass runs the five frames of one visit and then samples the count. The limit of 150
    // visits keeps a record that is not released from looping forever.
    for (int visit = 0; visit < 150 && record->done(); ++visit) {
        Frames(5);
        parked.push_back(Define::cacheCount);
    }
    EXPECT_FALSE(record->done()) << "released once nothing is used, parked or wanted";
    EXPECT_EQ(Define::cacheCount, 0);
    EXPECT_EQ(item->refCount(), held - 1) << "the record's reference was given back";
    // Sorted when read backwards means the count did not rise at any sample, for example 3, 3, 2,
    // 1, 0.
    EXPECT_TRUE(std::is_sorted(parked.rbegin(), parked.rend()));
    for (const auto& r : got) EXPECT_FALSE(Object::IsAlive(r->objects[0].Get()));

    auto again = std::make_shared<Received>();
    auto c = Client(1, again);
    c->ReadyToWork(box);
    ASSERT_TRUE(Served({again})) << "a released record loads again";
}

TEST_F(Pooled, AQueuedRecordWhoseClientsLeftStillLoadsAndIsThenReleased) {
    const int box = Model("MMO/Model/Box");
    auto got = std::make_shared<Received>();
    auto a = Client(1, got);
    a->ReadyToWork(box);
    a->Dispose();  // before the first turn
    auto record = Loader().FindRes(box);
    // The record becomes done with no client waiting, and a later visit releases it. The two waits
    // must run in this order, since a record not yet loaded is also not done.
    ASSERT_TRUE(FramesUntil([&] { return record->done(); }));
    EXPECT_TRUE(FramesUntil([&] { return !record->done(); }));
    // Leaving before the load finished cancels the delivery, so the callback does not run, not
    // even with null.
    EXPECT_TRUE(got->objects.empty());
    EXPECT_EQ(Define::loadCount, 0);
}

TEST_F(Pooled, AtMostTwoLoadsAreInFlight) {
    std::vector<int> ids;
    for (int shard = 0; ids.size() < 5; ++shard) ids.push_back(Model("MMO/Model/M" + std::to_string(shard)));
    std::vector<std::shared_ptr<Received>> got;
    std::vector<std::shared_ptr<SmallDuck>> clients;
    for (int id : ids) {
        got.push_back(std::make_shared<Received>());
        clients.push_back(Client(1, got.back()));
        clients.back()->ReadyToWork(id);
    }
    // The peak is sampled at the end of each frame. Requiring at least 1 shows that loads were
    // seen in flight, so the upper check is not met by an idle loader.
    int peak = 0;
    for (int i = 0; i < 300 && !std::all_of(got.begin(), got.end(), [](auto& r) { return !r->objects.empty(); }); ++i) {
        Frame();
        peak = std::max(peak, Define::loadCount);
    }
    EXPECT_LE(peak, Define::loadNum);
    EXPECT_GE(peak, 1);
    for (const auto& r : got) EXPECT_EQ(r->objects.size(), 1u);
}

TEST_F(Pooled, CallbacksMayDeleteDisposeOrRequestAgainAndBadIdsLeaveItUsable) {
    const int box = Model("MMO/Model/Box");
    const int mat = Bundle("MMO/Mat/Skin", {{"Skin.material.json", R"({"shader": "UI/Default"})"}});
    std::shared_ptr<SmallDuck> self, other;
    auto selfGot = std::make_shared<Received>(), otherGot = std::make_shared<Received>();
    self = Client(1, selfGot);
    other = Client(1, otherGot);
    int calls = 0;
    // The first callback deletes its own client, disposes the other and requests for it again.
    auto reentrant = Tessel::Delegate<void(Object*)>::FromLambda([&](Object*) {
        // The guard limits the reentrant work to the first call, while the counter still shows any
        // further one.
        if (++calls > 1) return;
        self->Del();
        // The other client waits on the same record, so this changes the requests for that record
        // from inside one of its deliveries. The loader has to cope with clients leaving and
        // moving to another record at that point.
        other->Dispose();
        other->ReadyToWork(mat);
    });
    auto* at = SceneObject::Create("c");
    // The callback captures self by reference, so it acts on the handle assigned here. It runs on
    // a later frame, when the assignment is complete.
    self = Loader().SimpleLoad(at->transform(), reentrant, Define::ResType_Normal);
    self->ReadyToWork(box);
    other->ReadyToWork(box);
    ASSERT_TRUE(FramesUntil([&] { return calls > 0 && !otherGot->objects.empty(); }));
    // Ten frames are two more visits, in which a deleted client must not be called again.
    Frames(10);
    EXPECT_EQ(calls, 1);
    // Checking the latest delivery shows that the request made inside the callback was the one
    // that counted in the end.
    EXPECT_NE(dynamic_cast<Tessel::Material*>(otherGot->objects.back().Get()), nullptr);

    auto client = Client(1, otherGot);
    // Neither a negative id nor one beyond the registered paths is accepted. The handle's index
    // stays at 0, which stands for no resource, and the handle can be used afterwards.
    EXPECT_THROW(client->ReadyToWork(-3), std::exception);
    EXPECT_THROW(client->ReadyToWork(100000), std::exception);
    EXPECT_EQ(client->duckResult()->index(), 0) << "nothing changed";
    client->ReadyToWork(box);
    // Waits on the handle itself, because the shared receiver already holds deliveries from the
    // other client.
    EXPECT_TRUE(FramesUntil([&] { return client->duckResult()->ob() != nullptr; }));
}

TEST_F(Pooled, ClearCacheAndDestroyGiveEverythingBack) {
    const int box = Model("MMO/Model/Box");
    std::vector<std::shared_ptr<Received>> got;
    std::vector<std::shared_ptr<SmallDuck>> clients;
    for (int i = 0; i < 3; ++i) {
        got.push_back(std::make_shared<Received>());
        clients.push_back(Client(1, got.back()));
        clients.back()->ReadyToWork(box);
    }
    ASSERT_TRUE(Served(got));
    clients[0]->Dispose();
    clients[1]->Dispose();
    // Clears the two parked copies while the third client keeps its own. The count is 0 straight
    // away, but the copies are checked after a frame has run.
    Loader().ClearCache();
    EXPECT_EQ(Define::cacheCount, 0);
    Frame();
    EXPECT_FALSE(Object::IsAlive(Got(got[0])));

    SceneObject* empty = Loader().GetEmptyGo();
    SceneObject::Create("child")->transform()->SetParent(empty->transform());
    // An empty object comes back to the pool without children. One that still has a child is
    // destroyed, and the child's name is logged, indented by two spaces.
    Loader().RecycleEmptyGo(empty);
    EXPECT_FALSE(Object::IsAlive(empty)) << "refused with children";
    EXPECT_TRUE(Logged("  child "));

    // No frame runs before Destroy, so this request is still waiting and appears in the log as
    // wait:1, next to done:1 for the loaded record.
    clients[1]->ReadyToWork(box);  // a parked-less request left waiting
    Tessel::Transform* pool = Loader().cachePool();
    Loader().Destroy();
    EXPECT_FALSE(Object::IsAlive(pool));
    EXPECT_TRUE(Logged("path:MMO/Model/Box wait:1 done:1"));
    EXPECT_EQ(Define::cacheCount, 0);
    EXPECT_EQ(Define::loadCount, 0);
    clients[2]->Dispose();  // a handle outliving its loader gives back safely

    // A loader made under the main object's keep-alive root hangs its pool there, far away.
    auto* keepme = SceneObject::Create("keepme");
    // The root has to be set before Init, which hangs the new pool under it.
    MMO::UMainData::set_keepme(keepme);
    Mgr::Init();
    EXPECT_EQ(Loader().cachePool()->parent(), keepme->transform());
    EXPECT_EQ(Loader().cachePool()->position(), Tessel::Vector3(-10000, -10000, -10000));
    EXPECT_EQ(Define::cacheCount, 0);
    // The new loader starts with its stock of empty objects filled, so GetEmptyGo has some to hand
    // out from the beginning.
    EXPECT_EQ(Loader().emptyCount(), 20u);
    auto fresh = std::make_shared<Received>();
    auto c = Client(1, fresh);
    c->ReadyToWork(box);
    EXPECT_TRUE(Served({fresh}));
}

TEST_F(Pooled, KeepsItsCountsWhateverTheCallbacksDo) {
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(Model("MMO/Model/R" + std::to_string(i)));
    // With six models before them, the material and the path that fails to load complete the eight
    // ids, matching the Pick(8) below.
    ids.push_back(Bundle("MMO/Mat/Skin", {{"Skin.material.json", R"({"shader": "UI/Default"})"}}));
    ids.push_back(Vesk::VeskEngine::Utils::StrForNH::AddStr("MMO/Model/Missing"));
    Define::cacheMaxLimit = 5;
    struct Wild : VeskTest::RecordingClient {
        std::shared_ptr<DuckResult> h;
        std::vector<std::shared_ptr<Wild>>* all = nullptr;
        const std::vector<int>* ids = nullptr;
        // Does one random thing to a random client, possibly itself. Called from OK and Crash it
        // runs inside the loader's delivery, and a request for a loaded material or a failed
        // record answers at once, so these calls can nest.
        void Act() {
            auto& other = (*all)[static_cast<std::size_t>(Pick(static_cast<int>(all->size())))];
            switch (Pick(5)) {
                case 0:
                    other->h->Dispose();
                    break;
                case 1:
                    other->h->ReadyToWork((*ids)[static_cast<std::size_t>(Pick(8))]);
                    break;
                case 2:
                    // Id 0 means none, so this is a request for nothing.
                    other->h->ReadyToWork(0);
                    break;
                case 3:
                    h->Combine();
                    break;
                default:
                    break;
            }
        }
        void OK() override {
            // Counts the notice before acting, because Act may lead to further notices on this
            // same client.
            VeskTest::RecordingClient::OK();
            Act();
        }
        void Crash(const std::string& log) override {
            VeskTest::RecordingClient::Crash(log);
            Act();
        }
    };
    std::vector<std::shared_ptr<Wild>> all;
    for (int i = 0; i < 12; ++i) {
        auto w = std::make_shared<Wild>();
        w->distance = static_cast<float>(Pick(30));
        // Clients 3, 7 and 11 do without caching, so both kinds mix on the same records. The empty
        // transform does no harm, because this client's GetLen returns its stored distance.
        w->h = Loader().GenDuckResult(w, w, i % 4 == 3 ? Define::ResType_NoCache : Define::ResType_Normal, {});
        // Points at the vector and not at an element, so the growth that follows does not
        // invalidate it. Act is first called once all twelve are in, as Pick needs a list that is
        // not empty.
        w->all = &all;
        w->ids = &ids;
        all.push_back(w);
    }
    for (int frame = 0; frame < 600; ++frame) {
        auto& w = all[static_cast<std::size_t>(Pick(12))];
        w->Act();
        Frame();
        // Counts parked copies and running loads afresh from the records after each frame. A
        // counter missed on some reentrant path then fails at the frame where it drifts, not at
        // the end.
        int parked = 0, loading = 0;
        // An id not yet requested has no record and adds nothing.
        for (int id : ids)
            if (auto record = Loader().FindRes(id)) {
                parked += static_cast<int>(record->cacheCount());
                loading += record->isLoad() ? 1 : 0;
            }
        ASSERT_EQ(Define::cacheCount, parked) << "frame " << frame;
        ASSERT_EQ(Define::loadCount, loading) << "frame " << frame;
        ASSERT_LE(Define::loadCount, 2);
        ASSERT_LE(Define::cacheCount, Define::cacheMaxLimit);
    }
    // Without these totals the walk could pass with hardly any deliveries, and the counters would
    // agree at zero.
    int oks = 0, crashes = 0;
    for (const auto& w : all) {
        oks += w->oks;
        crashes += w->crashes;
    }
    EXPECT_GT(oks, 100) << "the walk served requests";
    EXPECT_GT(crashes, 0) << "and failed some";
    // Deleting the handles parks or destroys the copies still in use, so the cache is cleared
    // after that and has to end at zero.
    for (auto& w : all) w->h->Del();
    Loader().ClearCache();
    EXPECT_EQ(Define::cacheCount, 0);
}
