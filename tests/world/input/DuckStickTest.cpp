#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/render/Camera.h"
#include "world/input/DuckStick.h"
#include "world/input/InputFixture.h"

using namespace VeskTest;

namespace {

/// A stick hooked at (100, 100) whose callbacks write one word each: "s(x,y)", "t(x,y)", "e".
struct Stick : InputFixture {
    std::shared_ptr<DuckStick> Make(StickType type) {
        hook = Element("Hook", {100, 100}, {10, 10});
        auto word = [this](char kind) {
            return DuckStick::VectorCallback::FromLambda([this, kind](Vector2 v) {
                // What a perspective camera's rounding leaves of a zero is a zero.
                if (std::abs(v.x) < 1e-4f) v.x = 0;
                if (std::abs(v.y) < 1e-4f) v.y = 0;
                char text[48];
                std::snprintf(text, sizeof text, "%c(%.4g,%.4g) ", kind, v.x, v.y);
                log += text;
            });
        };
        auto stick = DuckStick::AddDuckStick(type, *hook->sceneObject(), word('s'), word('t'),
                                             DuckStick::Callback::FromLambda([this] { log += "e "; }));
        stick->set_stickRadius({500, 200});  // reaches from x = -150 to 350
        return stick;
    }
    std::string Take() { return std::exchange(log, {}); }

    RectTransform* hook = nullptr;
    std::string log;
};

}  // namespace

TEST_F(Stick, IsMadeUnderItsHookOnTheIgnoredLayer) {
    auto stick = Make(StickType::Static);
    EXPECT_EQ(hook->sceneObject()->layer(), 2);
    ASSERT_NE(hook->sceneObject()->GetComponent<Canvas>(), nullptr);
    auto* thumb = SceneObject::Find("Canvas/Hook/DuckStick/duckStick/duckThumb");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->layer(), 2);
    EXPECT_EQ(stick->thumbRt->sizeDelta(), Vector2(30, 30));
    EXPECT_EQ(stick->stickRt->sizeDelta(), Vector2(50, 50));
    EXPECT_EQ(stick->hockPosition, Vector2(100, 100));
    stick->set_bgSize(70);
    stick->set_thumbSize(20);
    EXPECT_EQ(stick->stickRt->sizeDelta(), Vector2(70, 70));
    EXPECT_EQ(stick->thumbSize(), 20.0f);
    EXPECT_TRUE(stick->go->activeSelf());

    // Its objects taken without Dispose (a scene change): it does nothing from then on.
    Object::DestroyImmediate(hook->sceneObject());
    stick->set_keySimc(true);
    Key(InputEvent::Kind::KeyDown, "w");
    Down(0, 100, 100);
    Frames();
    EXPECT_FALSE(stick->onUse());
}

TEST_F(Stick, StaticAndMagicSticksFollowTheFinger) {
    const struct {
        StickType type;
        const char* expected;
    } cases[] = {
        // 200 right of the background's centre: clamped at the thumb radius, 80.
        {StickType::Static, "s(1,0) t(1,0) t(0.5,0) e "},
        // The thumb stays where it was at touch-down and follows from the next frame.
        {StickType::Magic, "s(0,0) t(1,0) t(0.5,0) e "},
    };
    for (const auto& c : cases) {
        auto stick = Make(c.type);
        Down(5, 300, 100);
        Frames();
        EXPECT_TRUE(stick->onUse());
        Frames();  // held still: reported again
        Move(5, 140, 100);
        Frames();
        Up(5, 140, 100);
        Frames();
        EXPECT_EQ(Take(), c.expected) << static_cast<int>(c.type);
        EXPECT_EQ(stick->stick(), Vector2());
        EXPECT_FALSE(stick->onUse());
        stick->Dispose();
    }
}

TEST_F(Stick, ADynamicStickAppearsWhereTheFingerGoesDown) {
    auto stick = Make(StickType::Dynamic);
    EXPECT_FALSE(stick->go->activeSelf());
    Down(1, 150, 120);
    Frames();
    EXPECT_TRUE(stick->go->activeSelf());
    EXPECT_EQ(stick->stickRt->anchoredPosition(), Vector2(50, 20));  // centred on the touch
    Move(1, 190, 120);
    Frames();
    EXPECT_EQ(Take(), "s(0,0) t(0.5,0) ");
    Up(1, 190, 120);
    Frames();
    EXPECT_EQ(Take(), "e ");
    EXPECT_FALSE(stick->go->activeSelf());
}

TEST_F(Stick, ClaimsOnlyFreeFingersInsideItsAreaWhileActive) {
    auto stick = Make(StickType::Static);
    std::string global;
    EasyDuck::Instance()->AddOnStart(DuckEvent::FromLambda(
        [&global](std::shared_ptr<DuckFinger> f) { global += std::to_string(f->touchIndex) + " "; }));

    Down(1, 380, 100);  // outside the area
    Down(2, 100, 100);
    Frames();
    Down(3, 110, 100);  // inside, but the stick is in use
    Frames();
    EXPECT_EQ(global, "1 3 ");
    EXPECT_EQ(stick->useID, 2);

    stick->set_Actived(false);  // ends the use once, and hides it
    Frames();
    EXPECT_EQ(Take(), "s(0,0) t(0,0) e ");
    EXPECT_FALSE(stick->actived);
    EXPECT_FALSE(stick->go->activeSelf());
    Up(2, 100, 100);
    Frames();
    Down(2, 100, 100);  // not active: not claimed
    Frames();
    EXPECT_EQ(global, "1 3 2 ");
    EXPECT_EQ(Take(), "");

    stick->set_Actived(true);
    EXPECT_TRUE(stick->go->activeSelf());
    stick->Dispose();  // out of the touch manager, its objects gone
    EXPECT_EQ(SceneObject::Find("Canvas/Hook/DuckStick"), nullptr);
    Up(2, 100, 100);
    Frames();
    Down(2, 100, 100);
    Frames();
    EXPECT_EQ(global, "1 3 2 2 ");
    EXPECT_FALSE(stick->CanDuck(*EasyDuck::Instance()->fingers()[2]));
}

TEST_F(Stick, KeysAxesAndAScriptDirectionDriveIt) {
    auto stick = Make(StickType::Dynamic);
    Key(InputEvent::Kind::KeyDown, "w");
    Frames();
    EXPECT_EQ(Take(), "");  // key simulation is off
    stick->set_keySimc(true);
    Key(InputEvent::Kind::KeyDown, "d");
    Frames();
    EXPECT_TRUE(stick->go->activeSelf());
    Key(InputEvent::Kind::KeyUp, "d");
    Key(InputEvent::Kind::KeyDown, "s");
    Frames();  // up and down together: centred, and still in use
    EXPECT_EQ(Take(), "s(0.7071,0.7071) t(0,0) ");
    EXPECT_TRUE(stick->keyUse);

    stick->SetSimcDir(-3, 0);  // a set direction wins over the keys
    Frames();
    stick->SetSimcDir(0, 0);
    Key(InputEvent::Kind::KeyUp, "w");
    Key(InputEvent::Kind::KeyUp, "s");
    Frames();
    EXPECT_EQ(Take(), "t(-1,0) e ");
    EXPECT_FALSE(stick->go->activeSelf());

    // The named axes, read each frame.
    Input::Instance().SetAxis("LeftX", 0);
    Input::Instance().SetAxis("LeftY", 0.5f);
    stick->SetAxis("LeftX", "LeftY");
    Frames();
    stick->ClearAxis();
    stick->simcDir = {};
    Frames();
    EXPECT_EQ(Take(), "s(0,1) e ");

    // Keys win over a finger that holds the stick too; the finger has it again once they are let go,
    // from its next move.
    Down(1, 100, 100);
    Frames();
    Key(InputEvent::Kind::KeyDown, "a");
    Frames();
    Move(1, 140, 100);
    Frames();
    Key(InputEvent::Kind::KeyUp, "a");
    Frames();
    Move(1, 120, 100);
    Frames();
    EXPECT_EQ(Take(), "s(0,0) t(0,0) t(-1,0) t(0.25,0) ");
    stick->set_keySimc(false);
    Up(1, 120, 100);
    Frames();
    EXPECT_EQ(Take(), "e ");
}

TEST_F(Stick, KeysWithoutACharacterDriveItAndTypedKeysDoNot) {
    auto stick = Make(StickType::Static);
    stick->set_keySimc(true);
    const struct {
        std::int32_t code;
        const char* name;
    } keys[] = {{273, "up"}, {32, "space"}, {304, "left shift"}, {263, "keypad 7"}, {283, "f2"}, {87, "w"}};
    for (const auto& k : keys) {
        stick->upKey = k.code;
        Key(InputEvent::Kind::KeyDown, k.name);
        Frames();
        Key(InputEvent::Kind::KeyUp, k.name);
        Frames();
        EXPECT_EQ(Take(), "s(0,1) e ") << k.name;
    }
    stick->upKey = 1000;  // no key has it
    Key(InputEvent::Kind::KeyDown, "w");
    Frames();
    Key(InputEvent::Kind::KeyUp, "w");
    Frames();
    EXPECT_EQ(Take(), "");
    stick->upKey = 119;

    // While a text field has the keyboard, neither the keys nor the axes they feed steer.
    auto* box = Element("Field", {300, 150}, {120, 40});
    box->sceneObject()->AddComponent<Image>();
    auto* field = box->sceneObject()->AddComponent<InputField>();
    field->set_textComponent(Element("Text", {0, 0}, {120, 40}, box)->sceneObject()->AddComponent<Text>());
    stick->SetAxis("Horizontal", "Vertical");
    Down(0, 300, 150);
    Frames();
    Up(0, 300, 150);
    Frames();
    ASSERT_TRUE(field->isFocused());
    Key(InputEvent::Kind::KeyDown, "w");
    Key(InputEvent::Kind::KeyDown, "right");
    InputEvent typed;
    typed.kind = InputEvent::Kind::Text;
    typed.name = "w";
    Input::Instance().Queue(typed);
    Frames();
    EXPECT_EQ(field->text(), "w");
    EXPECT_EQ(Input::Instance().GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Take(), "");
    Key(InputEvent::Kind::KeyDown, "return");  // the edit ends: the held keys steer again
    Frames(2);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(Take().rfind("s(0.7071,0.7071) ", 0), 0u);
}

TEST_F(Stick, OnAWorldCanvasTouchesAreCastThroughItsCamera) {
    // 200 pixels of height over 200 units: a pixel is a unit, the screen's middle the origin.
    auto* eye = SceneObject::Create("Eye");
    eye->transform()->set_position({0, 0, -10});
    auto* camera = eye->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 100;
    auto* world = SceneObject::Create("World")->AddComponent<Canvas>();
    world->renderMode = RenderMode::WorldSpace;
    world->set_worldCamera(camera);
    world->transform()->set_position({30, 0, 0});
    auto stick = DuckStick::AddDuckStick(StickType::Static, *world->sceneObject(),
                                         DuckStick::VectorCallback::FromLambda([this](Vector2 v) {
                                             log += "s" + std::to_string(static_cast<int>(v.x * 100)) + " ";
                                         }),
                                         DuckStick::VectorCallback::FromLambda([this](Vector2 v) {
                                             log += "t" + std::to_string(static_cast<int>(v.x * 100)) + " ";
                                         }),
                                         nullptr);
    EXPECT_FALSE(stick->Contains({195, 100}));  // 35 left of the stick, which is 60 wide
    EXPECT_TRUE(stick->Contains({240, 100}));
    Down(0, 240, 100);
    Frames();
    Move(0, 270, 100);
    Frames();
    EXPECT_EQ(Take(), "s12 t50 ");
}

TEST_F(Stick, OnEveryKindOfScreenCanvasTouchesMeetItInTheCanvasUnits) {
    // The canvas is scaled to half (800 x 400 units on the 400 x 200 screen), so that a unit is
    // half a pixel; the hook at (100, 100) units is at (50, 50) on the screen. The game's canvas is
    // the second kind: a camera canvas drawn by an orthographic interface camera.
    auto* scaler = canvas->sceneObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {800, 400};
    auto* eye = SceneObject::Create("UICamera");
    eye->transform()->set_position({3, -2, -50});
    auto* camera = eye->AddComponent<Camera>();
    camera->depth = 1;
    camera->clearFlags = CameraClearFlags::Depth;
    const struct {
        const char* kind;
        RenderMode mode;
        bool orthographic;
    } cases[] = {
        {"overlay", RenderMode::ScreenSpaceOverlay, false},
        {"camera, orthographic", RenderMode::ScreenSpaceCamera, true},
        {"camera, perspective", RenderMode::ScreenSpaceCamera, false},
    };
    for (const auto& c : cases) {
        canvas->renderMode = c.mode;
        canvas->planeDistance = 100;
        canvas->set_worldCamera(c.mode == RenderMode::ScreenSpaceOverlay ? nullptr : camera);
        camera->orthographic = c.orthographic;
        auto stick = Make(StickType::Static);
        stick->set_stickRadius({200, 120});  // 100 x 60 pixels about (50, 50)
        Frames();
        EXPECT_TRUE(stick->Contains({50, 50})) << c.kind;
        EXPECT_TRUE(stick->Contains({95, 75})) << c.kind;
        EXPECT_FALSE(stick->Contains({105, 50})) << c.kind;
        EXPECT_FALSE(stick->Contains({50, 85})) << c.kind;
        Down(0, 50, 50);  // on the centre
        Frames();
        Move(0, 70, 50);  // 40 units right: half the thumb's travel
        Frames();
        Move(0, 50, 150);  // far above: at the travel's end
        Frames();
        Up(0, 50, 150);
        Frames();
        EXPECT_EQ(Take(), "s(0,0) t(0.5,0) t(0,1) e ") << c.kind;
        Down(0, 50, 90);  // outside the area: not the stick's
        Frames();
        Up(0, 50, 90);
        Frames();
        EXPECT_EQ(Take(), "") << c.kind;
        stick->Dispose();
        Object::DestroyImmediate(hook->sceneObject());

        // A dynamic stick's background goes where the finger goes down, in the area's units.
        stick = Make(StickType::Dynamic);
        Frames();
        Down(0, 80, 60);
        Frames();
        EXPECT_TRUE(stick->go->activeSelf()) << c.kind;
        const Vector2 at = stick->stickRt->anchoredPosition();
        EXPECT_NEAR(at.x, 60, 0.01f) << c.kind;
        EXPECT_NEAR(at.y, 20, 0.01f) << c.kind;
        Move(0, 100, 60);
        Frames();
        Up(0, 100, 60);
        Frames();
        EXPECT_EQ(Take(), "s(0,0) t(0.5,0) e ") << c.kind;
        stick->Dispose();
        Object::DestroyImmediate(hook->sceneObject());
    }
}

TEST_F(Stick, TheThumbIsDrawnWhereTheStickPoints) {
    auto stick = Make(StickType::Static);
    stick->stickImage->set_color(Color::blue());
    stick->thumbImage->set_color(Color::red());
    DrawFrame();
    EXPECT_EQ(Probe(100, 100), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Probe(120, 100), (Rgba{0, 0, 255, 255}));
    Down(0, 300, 100);
    DrawFrame();
    EXPECT_EQ(Probe(100, 100), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(Probe(180, 100), (Rgba{255, 0, 0, 255}));  // 80 right: the thumb radius
    EXPECT_EQ(Probe(300, 100), (Rgba{0, 0, 0, 255}));
}

TEST_F(Stick, ScriptsMakeAndReadSticks) {
    hook = Element("Hook", {100, 100}, {10, 10});
    Lua().Globals().Set("hook", hook->sceneObject());
    Run(R"(
        local Game = Vesk.VeskEngine.Game
        said = {}
        stick = Game.DuckStick.AddDuckStick(Game.StickType.Static, hook,
            function(v) said[#said + 1] = "s" .. v.x end,
            function(v) said[#said + 1] = "t" .. v.x end,
            function() said[#said + 1] = "e" end)
        assert(stick.bgSize == 50 and stick.thumbSize == 30 and stick.stickRadius == Tessel.Vector2(60, 60))
        assert(stick.Actived and not stick.keySimc and not stick.onUse and stick.upKey == 119)
        stick.stickRadius = Tessel.Vector2(300, 100)
        assert(stick.stickRadius == Tessel.Vector2(300, 100))
    )");
    Down(0, 140, 100);
    Frames();
    Run(R"(
        assert(stick.onUse and stick.stick == Tessel.Vector2(0.5, 0))
        assert(stick:Contains(Tessel.Vector2(240, 100)) and not stick:Contains(Tessel.Vector2(260, 100)))
        stick.Actived = false
        assert(table.concat(said, " ") == "s0.5 e", table.concat(said, " "))
        stick:Dispose()
        stick:Dispose()
    )");
}
