#include <gtest/gtest.h>

#include "engine/canvas/CanvasFixture.h"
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
    UButton* MakeButton(std::string& log) {
        auto* b = Make<Image>("Button", {100, 50}, {80, 40}, Color::white())->sceneObject()->AddComponent<UButton>();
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
    Frames(1);
    EXPECT_EQ(log, "down up click ");

    log.clear();
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    Frames(20);
    EXPECT_EQ(log, "down up down up double ");  // and no click
}

TEST_F(Ui, HoldingMakesOneLongPressAndNoClick) {
    std::string log;
    UButton* b = MakeButton(log);
    int pressFrames = 0;
    b->onPress = UButton::VoidDelegate::FromLambda([&](SceneObject*) { ++pressFrames; });
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Frames(14);  // held for half a second
    Press(InputEvent::Kind::PointerUp, 100, 50);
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
    for (int i = 0; i < 3; ++i) {  // three clicks in six frames
        Press(InputEvent::Kind::PointerDown, 100, 50);
        Press(InputEvent::Kind::PointerUp, 100, 50);
    }
    Frames(10);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicks, 0);
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    Frames(10);
    EXPECT_EQ(clicks, 1);

    std::vector<Vector2> ends;
    g->onEndDrag = UGoodsButton::PositionCallback::FromLambda([&](Vector2 p) { ends.push_back(p); });
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerMove, 120, 50);
    FrameLoop::Instance().SendFocus(false);  // focus lost mid-drag ends it where it was
    EXPECT_EQ(ends, (std::vector<Vector2>{{120, 50}}));
    EXPECT_FALSE(g->isDraging);
}

TEST_F(Ui, AGoodsButtonHiddenRightAfterAClickStillCountsLaterClicks) {
    auto* g = Make<Image>("Slot", {100, 50}, {40, 40}, Color::white())->sceneObject()->AddComponent<UGoodsButton>();
    ScriptMachine lua;
    lua.Globals().Set("slot", g);
    lua.Run(R"lua(
        clicks, doubles = 0, 0
        slot.onClick = function() clicks = clicks + 1 end
        slot.onDoubleClick = function() doubles = doubles + 1 end
    )lua");
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    Frames(2);
    lua.Run("slot.sceneObject:SetActive(false)");  // hidden within 0.2 s of the tap
    Frames(10);
    lua.Run("slot.sceneObject:SetActive(true)");
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    Frames(10);
    lua.Run(R"lua(assert(clicks == 1 and doubles == 0, clicks .. " clicks, " .. doubles .. " double clicks"))lua");
}

TEST_F(Ui, ListenersGetTheirObjectAndAreFoundOrAdded) {
    auto* o = Make<Image>("Link", {100, 50}, {40, 40}, Color::white())->sceneObject();
    UEventListener* l = UEventListener::Get(o);
    EXPECT_EQ(UEventListener::Get(o), l);
    EXPECT_EQ(o->GetComponents<UEventListener>().size(), 1u);
    std::vector<SceneObject*> clicked;
    int triggerEntries = 0;
    l->onClick = UEventListener::VoidDelegate::FromLambda([&](SceneObject* s) { clicked.push_back(s); });
    l->EventTrigger::onClick =
        EventTrigger::Callback::FromLambda([&](std::shared_ptr<PointerEventData>) { ++triggerEntries; });
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    EXPECT_EQ(clicked, (std::vector<SceneObject*>{o}));
    EXPECT_EQ(triggerEntries, 0);
}

TEST_F(Ui, CanvasDepthAppliesWhenTheOrderChanges) {
    auto* panel = Make<Image>("Panel", {100, 50}, {40, 40}, Color::white())->sceneObject();
    auto* depth = panel->AddComponent<CanvasDepth>();
    FrameLoop::Instance().RunFrame();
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
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(canvas->sortingOrder, 5);
    EXPECT_EQ(canvas->sortingLayerName, "TopLayer");

    // World objects: every renderer below, inactive ones too.
    auto* effect = SceneObject::Create("Effect");
    auto* child = SceneObject::Create("Child");
    child->transform()->SetParent(effect->transform());
    auto* r = child->AddComponent<MeshRenderer>();
    child->SetActive(false);
    effect->AddComponent<CanvasDepth>()->SetLayerAndOrder("TopLayer", 7, false);
    EXPECT_EQ(r->sortingOrder, 7);
    EXPECT_EQ(r->sortingLayerName(), "TopLayer");
}

TEST_F(Ui, IgnoreClickLetsHitsThroughFromScripts) {
    ScriptMachine lua;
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
    Frames(10);
    lua.Run(R"(assert(#hits == 2 and hits[1] == "Back" and hits[2] == "click", table.concat(hits, ",")))", "=test");
}
