/*
 * Runs frames by hand and checks which component callbacks come, in what order and when they are
 * held back. A recording component appends its name and the callback to one shared list, and the
 * tests compare that list, or its last entries, after driving the frame loop singleton. The
 * fixture clears the list and switches the clock to a fixed step, so what falls due in a frame
 * does not depend on real time. Later tests cover changes made from inside a callback, scene
 * loading and scene destruction.
 */
#include <gtest/gtest.h>

#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

using namespace Tessel;

namespace {

std::vector<std::string> events;
// Carries a name into the Recorder constructor, because AddComponent<Recorder>() is called with no
// arguments. It must be set before the component is made.
std::string nextName;

class Recorder : public Component {
public:
    Recorder() { set_name(nextName); }
    void Awake() override { events.push_back(name() + ".Awake"); }
    void OnEnable() override { events.push_back(name() + ".OnEnable"); }
    void Start() override { events.push_back(name() + ".Start"); }
    void FixedUpdate() override { events.push_back(name() + ".FixedUpdate"); }
    void Update() override {
        // Recorded before the hook runs, so the entry is there even when the hook throws; nothing
        // of the object is used after the hook, which may have destroyed it.
        events.push_back(name() + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { events.push_back(name() + ".LateUpdate"); }
    void OnDisable() override { events.push_back(name() + ".OnDisable"); }
    void OnDestroy() override { events.push_back(name() + ".OnDestroy"); }
    std::function<void()> onUpdate;
};

/// Only updates: the loop must not visit it in any other phase.
class Updater : public Component {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

Recorder* Add(SceneObject* o, const std::string& name) {
    nextName = name;
    return o->AddComponent<Recorder>();
}

struct Lifecycle : ::testing::Test {
    Lifecycle() {
        Clock::Instance().SetFixedStep(true);
        events.clear();
    }
};

}  // namespace

TEST_F(Lifecycle, RunsTheLifeCycleInOrder) {
    SceneObject* o = SceneObject::Create("o");
    Add(o, "a");
    FrameLoop::Instance().RunFrame();  // 1/30 s: one fixed step of 0.02 s is due
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                                "a.LateUpdate"}));
    events.clear();
    Object::Destroy(o);
    EXPECT_TRUE(Object::IsAlive(o));  // at the end of the frame
    FrameLoop::Instance().RunFrame();
    // Other callbacks may come first in this frame, so only the last two entries are compared.
    EXPECT_EQ(events.back(), "a.OnDestroy");
    EXPECT_EQ(events[events.size() - 2], "a.OnDisable");
}

TEST_F(Lifecycle, InactiveObjectsAreNotVisitedAndWakeWhenActivated) {
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child");
    child->transform()->SetParent(parent->transform());
    parent->SetActive(false);
    Recorder* r = Add(child, "c");
    FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(events.empty());  // not even Awake while the parent is inactive
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    // Activation runs both callbacks inside SetActive, with no frame between; Start is not in the
    // list because it waits for a frame.
    EXPECT_EQ(events, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    r->set_enabled(false);
    EXPECT_EQ(events.back(), "c.OnDisable");
    events.clear();
    // Start is still owed at this point, yet a disabled component gets neither it nor an update.
    FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(events.empty());
}

TEST_F(Lifecycle, ParkedObjectsCostNothing) {
    SceneObject* park = SceneObject::Create("park");
    park->SetActive(false);
    for (int i = 0; i < 1000; ++i) {
        SceneObject* o = SceneObject::Create();
        // Parented before the component is added, so no Updater is enabled until the park is
        // activated.
        o->transform()->SetParent(park->transform());
        o->AddComponent<Updater>();
    }
    EXPECT_EQ(FrameLoop::Instance().CountIn(Phase::Update), 0u);
    EXPECT_EQ(FrameLoop::Instance().CountIn(Phase::LateUpdate), 0u);
    park->SetActive(true);
    EXPECT_EQ(FrameLoop::Instance().CountIn(Phase::Update), 1000u);
    EXPECT_EQ(FrameLoop::Instance().CountIn(Phase::LateUpdate), 0u);  // Updater does not override it
}

TEST_F(Lifecycle, CallbacksMayAddDestroyAndRaise) {
    SceneObject* o = SceneObject::Create("o");
    Recorder* a = Add(o, "a");
    Recorder* b = Add(o, "b");
    a->onUpdate = [&] {
        Add(o, "late");               // starts next frame
        Object::DestroyImmediate(b);  // b is skipped this frame
        throw std::runtime_error("boom");
    };
    FrameLoop::Instance().RunFrame();
    // Without this the next frame would run the hook again, destroying b a second time and
    // throwing.
    a->onUpdate = nullptr;
    EXPECT_EQ(std::count(events.begin(), events.end(), "b.Update"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "late.Start"), 0);
    events.clear();
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(std::count(events.begin(), events.end(), "late.Start"), 1);
    // The exception did not take a out of the loop.
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.Update"), 1);
}

TEST_F(Lifecycle, AComponentMayDestroyItsObjectFromItsOwnUpdate) {
    SceneObject* o = SceneObject::Create("o");
    Recorder* a = Add(o, "a");
    // Tracks the component, so it can be asked after the destruction, when the raw pointer a may
    // no longer be used.
    Ref<Recorder> ref(a);
    a->onUpdate = [o] { Object::DestroyImmediate(o); };
    FrameLoop::Instance().RunFrame();
    EXPECT_FALSE(ref);
    EXPECT_THROW((void)ref->name(), DestroyedObjectError);
    EXPECT_EQ(events.back(), "a.OnDestroy");
}

TEST_F(Lifecycle, ObjectsSurviveASingleLoadWhenKept) {
    SceneManager::Instance().AddSource(
        Delegate<bool(Scene&, const std::string&)>::FromLambda([](Scene&, const std::string& name) {
            if (name != "Next") return false;
            SceneObject::Create("fromNext");
            return true;
        }));
    SceneObject* kept = SceneObject::Create("kept");
    SceneObject* dropped = SceneObject::Create("dropped");
    SceneObject::DontDestroyOnLoad(kept);
    auto load = SceneManager::Instance().LoadSceneAsync("Next");
    EXPECT_FALSE(load->isDone());
    FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(Object::IsAlive(kept));
    EXPECT_FALSE(Ref<SceneObject>(nullptr));
    // Looked up by name, since the pointer dropped may be dangling once the load has replaced the
    // scene.
    EXPECT_EQ(SceneObject::Find("dropped"), nullptr);
    (void)dropped;
    ASSERT_NE(SceneObject::Find("fromNext"), nullptr);
    EXPECT_EQ(SceneManager::Instance().activeScene()->name(), "Next");
    EXPECT_EQ(SceneObject::Find("fromNext")->scene()->name(), "Next");
}

TEST_F(Lifecycle, ADestroyedSceneLeavesTheSceneListAndItsObjectsGo) {
    Scene* scene = SceneManager::Instance().CreateScene("probe");
    SceneObject* root = SceneObject::Create("inProbe");
    SceneManager::Instance().MoveToScene(root, scene);
    Ref<SceneObject> held(root);
    // The scene takes its objects with it: held is emptied although root itself is not passed to a
    // destroy call.
    Object::DestroyImmediate(scene);
    EXPECT_FALSE(held);
    for (Scene* s : SceneManager::Instance().scenes()) EXPECT_TRUE(Object::IsAlive(s));
    EXPECT_EQ(SceneManager::Instance().GetSceneByName("probe"), nullptr);
    EXPECT_EQ(SceneObject::Find("inProbe"), nullptr);  // walks every listed scene
}
