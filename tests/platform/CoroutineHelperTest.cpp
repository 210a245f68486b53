/*
 * Checks that BaseCoroutineHelper runs routines on child objects, called cores, of one host object
 * named "CoroutineHelper". Each test starts endless counting routines, runs a known number of
 * frames and compares the counters, so a stopped routine shows as a counter that stands still. A
 * start takes one step immediately and each frame adds another, which gives the expected sums. The
 * host's child list shows which cores exist.
 */
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/PlatformTest.h"

using namespace Vesk::Plugins::Base;
using namespace Tessel;

namespace {

// Has no end of its own: it counts one step, then waits for the next frame. It writes through the
// pointer at each step, so the counter must be alive while frames run.
Routine Tick(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

struct RoutineHost : VeskTest::PlatformTest {
    RoutineHost() { Clock::Instance().SetFixedStep(true); }

    // Gives null until the helper has made its host. Cores() dereferences the result, so a test
    // has to touch the helper's Instance() first.
    static Transform* Host() {
        SceneObject* host = SceneObject::Find("CoroutineHelper");
        return host ? host->transform() : nullptr;
    }
    static std::vector<std::string> Cores() {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < Host()->childCount(); ++i)
            names.push_back(Host()->GetChild(i)->sceneObject()->name());
        return names;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Instance().RunFrame();
    }
};

}  // namespace

TEST_F(RoutineHost, MakesOneHostAndACorePerName) {
    auto& helper = BaseCoroutineHelper::Instance();
    EXPECT_EQ(&BaseCoroutineHelper::Instance(), &helper);
    ASSERT_NE(Host(), nullptr);
    EXPECT_EQ(Host()->childCount(), 0);
    helper.StopAllCoroutines();  // no cores: nothing to do

    int a = 0, b = 0, c = 0;
    helper.StartCoroutine(Tick(&a));
    helper.StartCoroutine(Tick(&b));
    helper.StartCoroutine("Loader", Tick(&c));
    helper.StartCoroutine("loader", Tick(&c));
    // The two unnamed starts share "MainCoroutine", and names are case-sensitive, so four starts
    // make three cores in the order of first use.
    EXPECT_EQ(Cores(), (std::vector<std::string>{"MainCoroutine", "Loader", "loader"}));
    EXPECT_EQ(a, 1);  // the first step runs inside the start
    Frames(2);
    EXPECT_EQ(a, 3);
    // Two routines share this counter: 2 steps at the start plus 2 in each of 2 frames make 6.
    EXPECT_EQ(c, 6);

    // Stopping under unknown names logs and makes nothing.
    const struct {
        std::function<void()> call;
        const char* line;
    } absent[] = {
        {[&] { helper.StopCoroutine("Nope", RoutineHandle()); },
         " [ERROR]: You StopCoroutine with error coreName:Nope\n"},
        {[&] { helper.StopCoroutine("Nope", Routine()); }, " [ERROR]: You StopCoroutine with error coreName:Nope\n"},
        {[&] { helper.StopAllCoroutines("Nope"); }, " [ERROR]: Not have this coreName:Nope\n"},
        {[&] { helper.DestroyCoroutineCore("Nope"); }, nullptr},
    };
    // Without this the lines would carry stack text and could not be compared whole.
    BaseLogger::SetShowStackState(false);
    for (const auto& c : absent) {
        c.call();
        // Takes the captured lines away in each round, so every case is compared with its own
        // output. A null line in the table means that nothing may be logged.
        const auto lines = TakeLines();
        if (c.line) {
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    EXPECT_EQ(Host()->childCount(), 3);
}

TEST_F(RoutineHost, StopsByHandleRoutineOrCore) {
    auto& helper = BaseCoroutineHelper::Instance();
    int a = 0, b = 0, c = 0, d = 0;
    const RoutineHandle handle = helper.StartCoroutine(Tick(&a));
    // Kept in a variable because the same routine is passed to the stop below; the first one is
    // stopped through its handle instead.
    Routine routine = Tick(&b);
    helper.StartCoroutine(routine);
    helper.StartCoroutine("Core", Tick(&c));
    helper.StartCoroutine("Core", Tick(&d));
    helper.StopCoroutine(handle);
    helper.StopCoroutine(routine);
    helper.StopAllCoroutines("Core");
    Frames(2);
    // Each routine took its one step inside the start and none after being stopped: 1 + 1 + 1 + 1.
    EXPECT_EQ(a + b + c + d, 4);

    helper.StartCoroutine("Core", Tick(&c));
    helper.StartCoroutine(Tick(&a));
    helper.StopAllCoroutines();
    Frames(1);
    // Both cores can be used again after a stop. Each counter goes from 1 to 2 at the restart, and
    // the frame after StopAllCoroutines adds nothing.
    EXPECT_EQ(a + c, 4);
}

TEST_F(RoutineHost, ADestroyedCoreIsGoneAtOnceAndMadeAfresh) {
    auto& helper = BaseCoroutineHelper::Instance();
    int first = 0, second = 0;
    helper.StartCoroutine("Res", Tick(&first));
    Transform* old = Host()->Find("Res");
    ASSERT_NE(old, nullptr);
    // A Ref turns empty when its object is destroyed, so it can be tested after the core is gone,
    // which the raw pointer could not.
    const Ref<Transform> oldCore = old;
    helper.DestroyCoroutineCore("Res");
    EXPECT_FALSE(oldCore);
    EXPECT_EQ(Host()->childCount(), 0);
    Frames(2);
    EXPECT_EQ(first, 1);

    helper.StartCoroutine("Res", Tick(&second));
    EXPECT_EQ(Cores(), std::vector<std::string>{"Res"});
    Frames(1);
    // One step at the start and one frame; the old routine does not come back with the new core of
    // the same name.
    EXPECT_EQ(second, 2);
}

TEST_F(RoutineHost, RoutinesOutliveASceneLoad) {
    // The added source accepts the scene name "Next", so the load can succeed without a scene
    // file.
    SceneManager::Instance().AddSource(Delegate<bool(Scene&, const std::string&)>::FromLambda(
        [](Scene&, const std::string& name) { return name == "Next"; }));
    int ticks = 0;
    BaseCoroutineHelper::Instance().StartCoroutine(Tick(&ticks));
    auto load = SceneManager::Instance().LoadSceneAsync("Next");
    Frames(2);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(SceneManager::Instance().activeScene()->name(), "Next");
    // One step at the start plus one in each of the 2 frames: the scene change neither destroys
    // the host nor costs the routine a step.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(Cores(), std::vector<std::string>{"MainCoroutine"});
}
