/*
 * Feeds InputEvents to Input and checks the state that game code sees after each frame. Queue only
 * stores an event; RunFrame turns the waiting ones into touches, keys, text, screen changes and
 * component callbacks. Events that would hide one another, such as a press and its release, are
 * spread over several frames in their queued order. Most expectations are therefore tables or
 * sequences with one step per RunFrame. Input, Screen and FrameLoop are reached as shared state,
 * so each test calls InstallDevice first.
 */
#include <gtest/gtest.h>

#include "engine/device/DevicePump.h"
#include "engine/device/Input.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/device/Screen.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;

namespace {

InputEvent Pointer(InputEvent::Kind kind, std::int32_t finger, float x, float y) {
    InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.position = {x, y};
    return e;
}

InputEvent Key(InputEvent::Kind kind, std::string name) {
    InputEvent e;
    e.kind = kind;
    e.name = std::move(name);
    return e;
}

using K = InputEvent::Kind;

}  // namespace

// Four events take three frames: the press alone, then move and release together, then the second
// press. Were press and release applied in one frame, code that polls once a frame could miss the
// tap.
TEST(Input, ATapQueuedAtOnceTakesTwoFramesAndLosesNothing) {
    InstallDevice();
    Input& input = Input::Instance();
    input.Queue(Pointer(K::PointerDown, 0, 10, 20));
    input.Queue(Pointer(K::PointerMove, 0, 15, 25));
    input.Queue(Pointer(K::PointerUp, 0, 15, 25));
    input.Queue(Pointer(K::PointerDown, 0, 30, 30));  // a second tap waits its turn

    const struct {
        TouchPhase phase;
        Vector2 position, delta;
        bool down, up;
    } frames[] = {
        {TouchPhase::Began, {10, 20}, {0, 0}, true, false},  // the move has to wait for the press to be seen
        {TouchPhase::Ended, {15, 25}, {5, 5}, false, true},  // moved and released in one frame
        {TouchPhase::Began, {30, 30}, {0, 0}, true, false},
    };
    for (const auto& f : frames) {
        FrameLoop::Instance().RunFrame();
        ASSERT_EQ(input.touchCount(), 1);
        Touch t = input.GetTouch(0);
        EXPECT_EQ(t.phase, f.phase);
        EXPECT_EQ(t.position, f.position);
        // The delta is measured from the position of the frame before: (15, 25) less (10, 20)
        // gives (5, 5).
        EXPECT_EQ(t.deltaPosition, f.delta);
        EXPECT_EQ(input.GetMouseButtonDown(0), f.down);
        EXPECT_EQ(input.GetMouseButtonUp(0), f.up);
        EXPECT_EQ(input.mousePosition(), Vector3(f.position.x, f.position.y, 0));
    }
    // With nothing queued the second tap's finger stays down, so its touch remains in the list and
    // changes from Began to Stationary.
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    // The argument is an index below touchCount, and one touch leaves 0 as the sole valid value.
    EXPECT_THROW(input.GetTouch(1), IndexError);
}

TEST(Input, TwoFingersAndAPressWithoutARelease) {
    InstallDevice();
    Input& input = Input::Instance();
    input.Queue(Pointer(K::PointerDown, 1, 1, 1));
    input.Queue(Pointer(K::PointerDown, 2, 2, 2));
    FrameLoop::Instance().RunFrame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_FALSE(input.GetMouseButton(0));  // only finger 0 is the mouse

    input.Queue(Pointer(K::PointerDown, 1, 5, 5));  // the platform reused the id
    FrameLoop::Instance().RunFrame();
    // The second press of finger 1 first ends the old touch; the press itself is held back a
    // frame, so that the end can be seen.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    FrameLoop::Instance().RunFrame();
    ASSERT_EQ(input.touchCount(), 2);
    // Indices are not finger ids. Once the ended touch is dropped, finger 2 moves down to index 0
    // and the new touch of finger 1 is added behind it.
    EXPECT_EQ(input.GetTouch(0).fingerId, 2);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(1).position, Vector2(5, 5));
}

TEST(Input, KeysAxesAndText) {
    InstallDevice();
    Input& input = Input::Instance();
    input.Queue(Key(K::KeyDown, "right"));
    input.Queue(Key(K::KeyUp, "right"));
    input.Queue(Key(K::Text, "你好"));
    FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(input.GetKeyDown("right"));
    // The release was queued at once but waits a frame, so the key reads as held in the frame of
    // its press.
    EXPECT_TRUE(input.GetKey("right"));
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f + 1);
    EXPECT_EQ(input.inputString(), "");  // behind the release that waits
    FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(input.GetKeyUp("right"));
    EXPECT_FALSE(input.GetKey("right"));
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input.inputString(), "你好");
    FrameLoop::Instance().RunFrame();
    // Typed text lasts for one frame; it is not collected until someone reads it.
    EXPECT_EQ(input.inputString(), "");

    input.SetAxis("Vertical", 3);
    // An axis set from code is limited to 1, so 3 reads back as 1.
    EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
    input.Queue(Key(K::KeyDown, "escape"));
    FrameLoop::Instance().RunFrame();
    // The escape key doubles as the back button.
    EXPECT_TRUE(input.backPressed());
}

// With the field active, typed text may pass a waiting release of another key, which is how "a"
// and "b" arrive together. The same key still needs its release first, so the second "a" comes a
// frame later. Order is kept throughout: the two backspaces come after all the text and need three
// frames, the middle one showing both the release of the first and the press of the second.
TEST(Input, WhileAFieldHasTheKeyboardTypingIsNotHeldBehindAWaitingRelease) {
    InstallDevice();
    Input& input = Input::Instance();
    input.set_textInputActive(true);
    // Three keys typed within a frame, then a key that edits and the same key again.
    for (const char* k : {"a", "b", "a"}) {
        input.Queue(Key(K::KeyDown, k));
        input.Queue(Key(K::Text, k));
        input.Queue(Key(K::KeyUp, k));
    }
    for (int i = 0; i < 2; ++i) {
        input.Queue(Key(K::KeyDown, "backspace"));
        input.Queue(Key(K::KeyUp, "backspace"));
    }
    const struct {
        const char* text;
        bool backspaceDown, backspaceUp;
    } frames[] = {
        {"ab", false, false},                    // the second "a" waits for its key's release, and what follows it
        {"a", false, false},                     // the edit waits behind a release, as typed text does not
        {"", true, false},    {"", true, true},  // pressed again in the frame of its release
        {"", false, true},
    };
    for (const auto& f : frames) {
        FrameLoop::Instance().RunFrame();
        EXPECT_EQ(input.inputString(), f.text);
        EXPECT_EQ(input.GetKeyDown("backspace"), f.backspaceDown);
        EXPECT_EQ(input.GetKeyUp("backspace"), f.backspaceUp);
    }
    // Five frames must drain all thirteen events; one left over would mean that a release is still
    // held back.
    EXPECT_EQ(input.queued(), 0u);
    EXPECT_FALSE(input.GetKey("a"));
    // Input is a shared instance, so the flag is put back for whatever uses it next.
    input.set_textInputActive(false);
}

namespace {
// Keeps both callbacks in one list so that their relative order can be checked: focus is stored as
// 0 or 1, pause as 10 and resume as 20.
struct FocusWatcher : Component {
    void OnApplicationFocus(bool focus) override { seen.push_back(focus); }
    void OnApplicationPause(bool pause) override { seen.push_back(pause ? 10 : 20); }
    std::vector<int> seen;
};
}  // namespace

TEST(Input, DeviceEventsReachComponentsAndTheScreen) {
    InstallDevice();
    auto* watcher = SceneObject::Create()->AddComponent<FocusWatcher>();
    InputEvent focus;
    focus.kind = K::Focus;
    focus.value = 0;
    Input::Instance().Queue(focus);
    InputEvent pause;
    pause.kind = K::Pause;
    pause.value = 1;
    Input::Instance().Queue(pause);
    InputEvent resize;
    resize.kind = K::Resize;
    resize.position = {720, 1280};
    Input::Instance().Queue(resize);
    FrameLoop::Instance().RunFrame();
    // Focus lost gives 0 and pause gives 10, in the order queued; both arrive within the same
    // frame.
    EXPECT_EQ(watcher->seen, (std::vector<int>{0, 10}));
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    // The orientation follows from the size: 720 by 1280 is taller than wide.
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 720, 1280));

    InputEvent quit;
    quit.kind = K::Quit;
    Input::Instance().Queue(quit);
    FrameLoop::Instance().RunFrame();
    // Quit sets a flag on the loop, and RunFrame still returns normally.
    EXPECT_TRUE(FrameLoop::Instance().quitting());
}

TEST(Input, ScriptsReadTheFrameInput) {
    InstallDevice();
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterDeviceTypes(TypeRegistry::Instance());
    ScriptMachine lua;
    Input::Instance().Queue(Pointer(K::PointerDown, 0, 100, 50));
    Input::Instance().Queue(Key(K::KeyDown, "a"));
    // The frame has to run before the script does, since queued events cannot be read until then.
    FrameLoop::Instance().RunFrame();
    // The script sees the same state as C++ code: "a" pulls the horizontal axis to -1, as "right"
    // pulls it to 1. The final pcall expects the index error for a missing touch to surface as a
    // Lua error that a script can catch.
    lua.Run(R"(
        local I = Tessel.Input
        assert(I.touchCount == 1)
        local t = I.GetTouch(0)
        assert(t.phase == Tessel.TouchPhase.Began and t.position.x == 100 and t.position.y == 50)
        assert(I.GetMouseButtonDown(0) and I.GetKeyDown("a") and I.GetAxis("Horizontal") == -1)
        assert(Tessel.Screen.width == 1280 and Tessel.Screen.height == 720)
        Tessel.DeviceInfo.clipboard = "copied"
        assert(Tessel.DeviceInfo.clipboard == "copied")
        assert(type(Tessel.DeviceInfo.operatingSystem) == "string")
        assert(not pcall(I.GetTouch, 1))
    )",
            "=test");
}
