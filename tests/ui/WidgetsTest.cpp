/*
 * Sends pointer events through the event system on a fixed 1/30 s clock and checks which callbacks
 * the interface's buttons and listeners make, and in what order; further tests cover drawing order
 * and click-through. Each Press takes a frame of its own, and the frame counts in the checks
 * include it. Callbacks write to strings, counters and vectors that belong to the test and are
 * captured by reference, so these must outlive the presses. Some results come late, such as a
 * button's single click, so the tests run extra frames before they conclude that nothing happened.
 */
#include <gtest/gtest.h>

#include "engine/canvas/CanvasFixture.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Clock.h"
#include "engine/script/ScriptMachine.h"
#include "ui/CanvasDepth.h"
#include "ui/RegisterUiTypes.h"
#include "ui/UButton.h"
#include "ui/UEventListener.h"
#include "ui/UGoodsButton.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;

namespace {

struct Ui : CanvasFixture {
    void SetUp() override {
        CanvasFixture::SetUp();
        RegisterUiTypes(TypeRegistry::Instance());
        for (int i = 0; i < 30; ++i) FrameLoop::Instance().RunFrame();  // a second: past any early double click
    }
    /// Frames of 1/30 s.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Instance().RunFrame();
    }
    // The callbacks keep a reference to log, so it must outlive the button's use. On the plain
    // canvas the button covers x 60 to 140 and y 30 to 70.
    UButton* MakeButton(std::string& log) {
        auto* b = Make<Image>("Button", {100, 50}, {80, 40}, Color::white())->sceneObject()->AddComponent<UButton>();
        // Only the pointer is captured, so note must be given string literals, which live as long
        // as the program; the text of a temporary string would be gone when the callback runs.
        auto note = [&log](const char* what) {
            return UButton::VoidDelegate::FromLambda([&log, what](SceneObject*) { log += what; });
        };
        b->AddListener(note("click "));
        b->onDoubleClick = note("double ");
        b->onLongClick = note("long ");
        b->onDown = note("down ");
        b->onUp = note("up ");
        b->onPress = note("");
        return b;
    }
};

}  // namespace

TEST_F(Ui, AButtonClicksOnlyAfterTheDoubleClickWindow) {
    std::string log;
    MakeButton(log);
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    EXPECT_EQ(log, "down up ");
    Frames(7);  // 8 frames of 1/30 s since the press began
    EXPECT_EQ(log, "down up ");
    Frames(1);  // 0.3 s is not more than the window
    EXPECT_EQ(log, "down up ");
    // Ten frames after the press, 0.333 s, is the first frame beyond the 0.3 s window.
    Frames(1);
    EXPECT_EQ(log, "down up click ");

    log.clear();
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    // 20 frames are 0.67 s, more than twice the window, so a single click that was only delayed
    // would be in the log by now.
    Frames(20);
    EXPECT_EQ(log, "down up down up double ");  // and no click
}

TEST_F(Ui, HoldingMakesOneLongPressAndNoClick) {
    std::string log;
    UButton* b = MakeButton(log);
    int pressFrames = 0;
    // Takes the place of the callback from MakeButton. It runs once for each frame of the hold:
    // the frame of the press and the 14 after it make 15.
    b->onPress = UButton::VoidDelegate::FromLambda([&](SceneObject*) { ++pressFrames; });
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Frames(14);  // held for half a second
    Press(InputEvent::Kind::PointerUp, 100, 50);
    // Runs past the double-click window, so that a click still pending after the long press would
    // show.
    Frames(20);
    EXPECT_EQ(log, "down long up ");
    EXPECT_EQ(pressFrames, 15);
    b->RemoveAllListeners();
    EXPECT_FALSE(b->onClick());
}

TEST_F(Ui, GoodsButtonsCountClicksForAFifthOfASecond) {
    auto* g = Make<Image>("Slot", {100, 50}, {40, 40}, Color::white())->sceneObject()->AddComponent<UGoodsButton>();
    int clicks = 0, doubles = 0;
    g->onClick = UGoodsButton::Callback::FromLambda([&] { ++clicks; });
    g->onDoubleClick = UGoodsButton::Callback::FromLambda([&] { ++doubles; });
    // The three clicks fall into one count and give one double click; the third neither starts a
    // new count nor adds a single click.
    for (int i = 0; i < 3; ++i) {  // three clicks in six frames
        Press(InputEvent::Kind::PointerDown, 100, 50);
        Press(InputEvent::Kind::PointerUp, 100, 50);
    }
    Frames(10);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicks, 0);
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    // Ten frames, 0.33 s, let the fifth of a second run out, and only then is a lone click certain
    // to be single.
    Frames(10);
    EXPECT_EQ(clicks, 1);

    std::vector<Vector2> ends;
    g->onEndDrag = UGoodsButton::PositionCallback::FromLambda([&](Vector2 p) { ends.push_back(p); });
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerMove, 120, 50);
    // No release is sent: the loss of focus alone must report the end within this call, at the
    // last pointer position, and clear isDraging.
    FrameLoop::Instance().SendFocus(false);  // focus lost mid-drag ends it where it was
    EXPECT_EQ(ends, (std::vector<Vector2>{{120, 50}}));
    EXPECT_FALSE(g->isDraging);
}

TEST_F(Ui, ListenersGetTheirObjectAndAreFoundOrAdded) {
    auto* o = Make<Image>("Link", {100, 50}, {40, 40}, Color::white())->sceneObject();
    UEventListener* l = UEventListener::Get(o);
    EXPECT_EQ(UEventListener::Get(o), l);
    EXPECT_EQ(o->GetComponents<UEventListener>().size(), 1u);
    std::vector<SceneObject*> clicked;
    int triggerEntries = 0;
    l->onClick = UEventListener::VoidDelegate::FromLambda([&](SceneObject* s) { clicked.push_back(s); });
    // UEventListener has an onClick of its own that hides the one of its base, so the base's must
    // be named with its class. Both are set here, and the click must reach the derived one alone.
    l->EventTrigger::onClick =
        EventTrigger::Callback::FromLambda([&](std::shared_ptr<PointerEventData>) { ++triggerEntries; });
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    EXPECT_EQ(clicked, (std::vector<SceneObject*>{o}));
    EXPECT_EQ(triggerEntries, 0);
}

TEST_F(Ui, OnTheGamesCameraCanvasPressesReachButtonsListenersGoodsButtonsAndFields) {
    // A unit is half a pixel: what stands at (100, 50) in the canvas is at (50, 25) on the screen.
    UseGameCanvas({400, 200});
    std::string log;
    // On the screen the button covers x 30 to 70 and y 15 to 35, so (68, 34) is just inside its
    // upper right corner and (75, 25) is 5 pixels past its right edge.
    MakeButton(log);  // 80 x 40 units: 40 x 20 pixels
    Press(InputEvent::Kind::PointerDown, 68, 34);
    Press(InputEvent::Kind::PointerUp, 68, 34);
    Frames(10);
    EXPECT_EQ(log, "down up click ");
    log.clear();
    Press(InputEvent::Kind::PointerDown, 75, 25);  // beside it
    Press(InputEvent::Kind::PointerUp, 75, 25);
    Frames(10);
    EXPECT_EQ(log, "");

    auto* link = Make<Image>("Link", {300, 150}, {40, 40}, Color::white())->sceneObject();  // (150, 75)
    UEventListener* listener = UEventListener::Get(link);
    auto note = [&log](const char* what) {
        return UEventListener::VoidDelegate::FromLambda([&log, what](SceneObject*) { log += what; });
    };
    listener->onEnter = note("enter ");
    listener->onDown = note("down ");
    listener->onUp = note("up ");
    listener->onClick = note("click ");
    listener->onExit = note("exit ");
    // The link covers x 140 to 160 and y 65 to 85 on the screen. No extra frames are needed:
    // unlike UButton, the listener reports a click without waiting for a second one.
    Press(InputEvent::Kind::PointerDown, 155, 80);
    Press(InputEvent::Kind::PointerUp, 155, 80);
    Press(InputEvent::Kind::PointerDown, 20, 80);  // a press elsewhere: the pointer has left
    Press(InputEvent::Kind::PointerUp, 20, 80);
    EXPECT_EQ(log, "enter down up click exit ");

    auto* slot = Make<Image>("Slot", {300, 50}, {80, 40}, Color::white())->sceneObject()->AddComponent<UGoodsButton>();
    std::vector<Vector2> drags;
    int clicks = 0;
    slot->onClick = UGoodsButton::Callback::FromLambda([&] { ++clicks; });
    // One recorder serves all three callbacks, so the list shows the positions in the order of the
    // calls but not which callback made them.
    const auto record = UGoodsButton::PositionCallback::FromLambda([&](Vector2 p) { drags.push_back(p); });
    slot->onBeginDrag = slot->onDrag = slot->onEndDrag = record;
    Press(InputEvent::Kind::PointerDown, 150, 25);
    Press(InputEvent::Kind::PointerUp, 150, 25);
    Frames(10);
    EXPECT_EQ(clicks, 1);
    Press(InputEvent::Kind::PointerDown, 140, 25);
    Press(InputEvent::Kind::PointerMove, 160, 25);
    Press(InputEvent::Kind::PointerMove, 170, 28);
    Press(InputEvent::Kind::PointerUp, 170, 28);
    // Screen positions, as the pointer gave them: begin and drag at the first move, then the next.
    EXPECT_EQ(drags, (std::vector<Vector2>{{160, 25}, {160, 25}, {170, 28}, {170, 28}}));
    EXPECT_FALSE(slot->isDraging);
    // Lets the click count run out, so a click wrongly started by the release would have been
    // reported by now.
    Frames(10);
    EXPECT_EQ(clicks, 1);  // a drag is no click

    auto* box = Make<Image>("Field", {200, 170}, {200, 40}, Color::white());  // (100, 85)
    auto* label = Make<Text>("Label", {100, 20}, {200, 40}, Color::black(), box->transform());
    auto* field = box->sceneObject()->AddComponent<InputField>();
    field->set_textComponent(label);
    std::vector<std::string> ended;
    field->onEndEdit->AddListener(Delegate<void(std::string)>::FromLambda([&](std::string t) { ended.push_back(t); }));
    Press(InputEvent::Kind::PointerDown, 100, 85);
    Press(InputEvent::Kind::PointerUp, 100, 85);
    // Ends the test here if the press did not give the field focus, since the typed text would
    // then have nowhere to go.
    ASSERT_TRUE(field->isFocused());
    InputEvent typed;
    typed.kind = InputEvent::Kind::Text;
    typed.name = "wasd r";
    // The text and the return key go in separate frames, so the text is in the field before the
    // key ends the edit. The single entry in ended shows that the end is reported once, with the
    // whole text.
    Input::Instance().Queue(typed);
    Frames(1);
    InputEvent enter;
    enter.kind = InputEvent::Kind::KeyDown;
    enter.name = "return";
    Input::Instance().Queue(enter);
    Frames(1);
    EXPECT_EQ(ended, std::vector<std::string>{"wasd r"});
    EXPECT_FALSE(Input::Instance().textInputActive());
}

TEST_F(Ui, CanvasDepthAppliesWhenTheOrderChanges) {
    auto* panel = Make<Image>("Panel", {100, 50}, {40, 40}, Color::white())->sceneObject();
    auto* depth = panel->AddComponent<CanvasDepth>();
    FrameLoop::Instance().RunFrame();
    // This local hides the fixture's canvas: from here on the name means the panel's own one.
    auto* canvas = panel->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);  // order 0 differs from the initial applied value
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_NE(panel->GetComponent<GraphicRaycaster>(), nullptr);

    depth->sortingLayerName = "TopLayer";  // the layer alone waits for a new order
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(canvas->sortingLayerName, "Default");
    panel->SetActive(false);
    depth->SetLayerAndOrder("TopLayer", 5, true);  // inactive: only stored
    EXPECT_EQ(canvas->sortingOrder, 0);
    panel->SetActive(true);
    // The stored order 5 differs from the applied 0, so this frame applies it and takes the
    // waiting layer along.
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(canvas->sortingOrder, 5);
    EXPECT_EQ(canvas->sortingLayerName, "TopLayer");

    // World objects: every renderer below, inactive ones too.
    auto* effect = SceneObject::Create("Effect");
    auto* child = SceneObject::Create("Child");
    child->transform()->SetParent(effect->transform());
    auto* r = child->AddComponent<MeshRenderer>();
    child->SetActive(false);
    // The last argument picks the target: true sets the object's own Canvas, false the renderers
    // below it. This object is active, so the values arrive within the call and no frame is needed
    // before the checks.
    effect->AddComponent<CanvasDepth>()->SetLayerAndOrder("TopLayer", 7, false);
    EXPECT_EQ(r->sortingOrder, 7);
    EXPECT_EQ(r->sortingLayerName(), "TopLayer");
}

TEST_F(Ui, IgnoreClickLetsHitsThroughFromScripts) {
    ScriptMachine lua;
    // Both elements share parent, size and position, so the front one, made last, covers the back
    // one entirely. The press must still reach Back, where a listener and a UButton sit on the
    // same object and both hear it. hits is a global, so the second chunk can read it.
    lua.Run(R"(
        local parent = Tessel.SceneObject.Find("Canvas").transform
        local function element(name)
            local o = Tessel.SceneObject(name)
            local rt = o:AddComponent("Tessel.RectTransform")
            rt:SetParent(parent, false)
            rt.sizeDelta = Tessel.Vector2(80, 40)
            o:AddComponent("Tessel.Image")
            return o
        end
        local back = element("Back")
        local front = element("Front")
        front:AddComponent("Vesk.VeskEngine.UI.IgnoreClick")
        hits = {}
        Vesk.VeskEngine.UI.UEventListener.Get(back).onDown = function(o) hits[#hits + 1] = o.name end
        Vesk.VeskEngine.UI.UEventListener.Get(front).onDown = function(o) hits[#hits + 1] = o.name end
        local b = back:AddComponent("Vesk.VeskEngine.UI.UButton")
        b:AddListener(function(o) hits[#hits + 1] = "click" end)
    )",
            "=test");
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    // The UButton's click has to wait out the double-click window. Exactly two entries then also
    // show that Front's listener was never called.
    Frames(10);
    lua.Run(R"(assert(#hits == 2 and hits[1] == "Back" and hits[2] == "click", table.concat(hits, ",")))", "=test");
}
