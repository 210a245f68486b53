/*
 * Steps small interface components through frames of a fixed 1/30 s clock and checks what they
 * leave on texts and transforms. Pointer, text and acceleration events go into the input queue and
 * a frame delivers them, so the checks come after the frame. Animations that follow the game's
 * cached frame time are stepped with TimedFrames, the rest with plain frames. Later tests reach
 * the same components from Lua, where globals carry objects from one script chunk to the next, and
 * the last one builds widgets from a JSON template.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "base/TimeHelper.h"
#include "engine/assets/JsonValue.h"
#include "engine/assets/Template.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/MeshText.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/script/ScriptMachine.h"
#include "ui/scroll/UHorizontalPageScroll.h"
#include "ui/scroll/UPhotoShow.h"
#include "ui/scroll/USmoothScrollView.h"
#include "ui/widget/SmallAnimations.h"
#include "ui/widget/TextUtilities.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;

namespace {

struct SmallWidgets : WidgetTest {
    /// Frames with the game's cached frame times kept current, as the base module keeps them.
    static void TimedFrames(int n) {
        // The cache is refreshed after the frame, so a call made between frames, such as SetNum or
        // Play, finds the time of the frame just run.
        for (int i = 0; i < n; ++i) {
            FrameLoop::Instance().RunFrame();
            Vesk::VeskEngine::Base::TimeHelper::Update();
        }
    }
};

}  // namespace

TEST_F(SmallWidgets, ANumberCountsWithAFontPulse) {
    auto* text = Make<Text>("Number", {100, 50}, {100, 40}, Color::white());
    text->set_fontSize(30);
    auto* anim = text->sceneObject()->AddComponent<NumberChangeAnimation>();
    TimedFrames(1);
    anim->SetTimeAndBigFont(0.5f, 40);
    // Without animation the text changes inside the call. This also makes 100 the value that the
    // next count starts from.
    anim->SetNum(100, false);
    EXPECT_EQ(text->text(), "100");
    anim->SetNum(200, true);
    // The number is 100 + 100 x 0.133 / 0.5 = 126.7. The font has gained 4.4 in 0.133 s, or 33.3 a
    // second, which brings it to its peak of 40 at 0.3 s.
    TimedFrames(4);  // 0.133 s: 126.7 at 34.4, rounded up
    EXPECT_EQ(text->text(), "127");
    EXPECT_EQ(text->fontSize(), 35);
    // The font has now been shrinking for 0.133 s: 40 - 50 x 0.133 = 33.3, rounded up to 34. The
    // way from 40 down to 30 fills the last 0.2 s of the count.
    TimedFrames(9);  // 0.433 s: 186.7, shrinking from 40 at 50 a second
    EXPECT_EQ(text->text(), "187");
    EXPECT_EQ(text->fontSize(), 34);
    // Sixteen frames are 0.533 s, just past the end, so number and font must stop exactly at 200
    // and 30.
    TimedFrames(3);
    EXPECT_EQ(text->text(), "200");
    EXPECT_EQ(text->fontSize(), 30);
    // A marker: if SetNum wrote the same number again or restarted the count, this word would be
    // replaced.
    text->set_text("kept");
    anim->SetNum(200, true);  // the number shown already: nothing at all
    TimedFrames(2);
    EXPECT_EQ(text->text(), "kept");
}

TEST_F(SmallWidgets, AShakeWigglesInTwelveStepsAndRestsThreeSeconds) {
    auto* shake = Make<Image>("Bell", {100, 50}, {20, 20}, Color::white())->sceneObject()->AddComponent<ShakeImage>();
    TimedFrames(1);
    shake->Play();
    TimedFrames(1);  // a frame is more than a step: it overshoots 20 and steps on
    // The turning speed is 20 degrees in 0.02 s, or 1000 a second, and one whole frame of it gives
    // 33.3 degrees.
    EXPECT_NEAR(shake->transform()->localEulerAngles().z, 20.0f / 0.02f / 30.0f, 1e-2);
    // Each frame ends one step, so these 11 and the one before make the full twelve, back at angle
    // 0.
    TimedFrames(11);
    EXPECT_NEAR(shake->transform()->localEulerAngles().z, 0, 1e-3);
    // 89 frames are 2.97 s; the three after the check bring it to 3.07 s, when the next wiggle is
    // under way.
    TimedFrames(89);  // not yet more than 3 s since the last one
    EXPECT_NEAR(shake->transform()->localEulerAngles().z, 0, 1e-3);
    TimedFrames(3);
    EXPECT_GT(shake->transform()->localEulerAngles().z, 1);
    // Stopping in the middle of a wiggle puts the angle back within the call; no frame runs before
    // the check.
    shake->Stop();
    EXPECT_NEAR(shake->transform()->localEulerAngles().z, 0, 1e-3);
}

TEST_F(SmallWidgets, AGuideLoopsAShakeIsCountedAndParticlesScale) {
    auto* guide = SceneObject::Create("Guide")->AddComponent<GuidAnim>();
    guide->BeginDrag({0, 0, 0}, {100, 0, 0}, 5);
    std::vector<float> xs;
    // The guide moves 5 units a frame, so 100 units take 20 frames: index 0 still shows the start,
    // index 20 the end and index 21 the start again.
    for (int i = 0; i < 22; ++i) {
        FrameLoop::Instance().RunFrame();
        xs.push_back(guide->transform()->localPosition().x);
    }
    EXPECT_FLOAT_EQ(xs[0], 0);
    EXPECT_FLOAT_EQ(xs[20], 100);
    EXPECT_FLOAT_EQ(xs[21], 0);
    // The loop has just put the guide back at its start, so one that ran on would stand at 5 after
    // the next frame.
    guide->Stop();
    FrameLoop::Instance().RunFrame();
    EXPECT_FLOAT_EQ(guide->transform()->localPosition().x, 0);
    guide->BeginDrag({1, 1, 1}, {1.5f, 1, 1}, 5);  // shorter than a unit: stays at its start
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(guide->transform()->localPosition(), Vector3(1, 1, 1));

    int shakes = 0;
    auto* shake = SceneObject::Create("Shake")->AddComponent<ShakeComponent>();
    shake->Init(ShakeComponent::OnShakeCb::FromLambda([&] { ++shakes; }));
    // Each sample has its own frame and is compared with the one before it, not with rest: 1.5 is
    // high but only 0.3 above 1.2, so it does not count. A rise of 0.5 is too small as well, and
    // the two of 0.7 make the count of 2.
    for (float y : {0.5f, 1.2f, 1.5f, 2.2f, 2.2f}) {  // rises of 0.5, 0.7, 0.3, 0.7, 0
        InputEvent e;
        e.kind = InputEvent::Kind::Acceleration;
        e.vector = {0, y, 0};
        Input::Instance().Queue(e);
        FrameLoop::Instance().RunFrame();
    }
    EXPECT_EQ(shakes, 2);

    auto* effect = SceneObject::Create("Effect");
    auto* sparks = SceneObject::Create("Sparks");
    // The particle system sits on a child of the object that gets the scale component, so the
    // checks show that the scale reaches down the tree.
    sparks->transform()->SetParent(effect->transform());
    sparks->AddComponent<ParticleSystem>();
    auto* scale = effect->AddComponent<SkillParticleScale>();
    scale->SetScale(1);  // as it was: nothing
    EXPECT_EQ(sparks->transform()->localScale(), Vector3(1, 1, 1));
    scale->SetScale(2);
    EXPECT_EQ(sparks->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(SmallWidgets, ALongPressLetsTheTextBeSelectedButNeverEdited) {
    auto* text = Make<Text>("Chat", {100, 50}, {160, 40}, Color::white());
    text->set_text("hello");
    text->sceneObject()->AddComponent<Button>();
    auto* selector = text->sceneObject()->AddComponent<TextSelector>();
    selector->ChangeText();
    EXPECT_EQ(text->sceneObject()->GetComponent<Button>(), nullptr);  // removed, with a warning
    InputField* field = selector->field();
    // Ends the test here when there is no field, because the lines below dereference it.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->lineType, LineType::MultiLineNewline);
    EXPECT_FALSE(field->enabled());
    Frames(1);

    Press(InputEvent::Kind::PointerDown, 100, 50);
    Frames(10);
    Press(InputEvent::Kind::PointerUp, 100, 50);  // a third of a second: nothing
    EXPECT_FALSE(field->enabled());
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Frames(16);  // past half a second
    EXPECT_TRUE(field->enabled());
    Press(InputEvent::Kind::PointerUp, 100, 50);
    // Gives the field the focus, so that the typed text is meant for it; without focus an
    // unchanged text would prove nothing.
    field->ActivateInputField();
    InputEvent typed;
    typed.kind = InputEvent::Kind::Text;
    typed.name = "XYZ";
    Input::Instance().Queue(typed);
    Frames(2);
    EXPECT_EQ(text->text(), "hello");  // typing does not stick
    EXPECT_EQ(field->text(), "hello");
    field->DeactivateInputField();  // ending the edit closes the field
    EXPECT_FALSE(field->enabled());
}

TEST_F(SmallWidgets, ScriptsDriveTheGuideTheCaretNudgeAndSpriteTags) {
    // One machine serves the whole test: fix is a Lua global, so the later chunks can still use
    // it, while locals end with their chunk.
    ScriptMachine lua;
    auto* label = Make<MeshText>("Label", {100, 50}, {160, 40}, Color::white());
    auto* field = Make<Text>("Field", {100, 20}, {160, 30}, Color::white())->sceneObject()->AddComponent<InputField>();
    field->ActivateInputField();  // the field makes its caret
    Frames(1);
    lua.Run(R"(
        local UI = Vesk.VeskEngine.UI
        local label = Tessel.SceneObject.Find("Label"):GetComponent("Tessel.MeshText")
        label:SetSprites({3, 12})
        assert(label.text == "<sprite=3><sprite=12>", label.text)
        label:SetSprites({})
        assert(label.text == "")

        local guide = Tessel.SceneObject("Guide"):AddComponent("Vesk.VeskEngine.UI.GuidAnim")
        guide:BeginDrag(Tessel.Vector3(0, 0, 0), Tessel.Vector3(10, 0, 0), 5)
        fix = Tessel.SceneObject.Find("Field"):AddComponent("Vesk.VeskEngine.UI.testFixInputCaret")
    )",
            "=test");
    (void)label;
    Frames(2);  // the caret is found a frame after the start
    lua.Run(R"(
        assert(fix.caretgo ~= nil and fix.inputfield ~= nil)
        fix.caretgo = nil
        fix:Start()
        assert(fix.caretgo == nil)  -- found a frame later
    )",
            "=test");
    Frames(1);
    lua.Run(R"(assert(fix.caretgo ~= nil))", "=test");
    Transform* caret = field->transform()->Find("Field Input Caret");
    const float x0 = caret->localPosition().x;
    std::vector<float> moves;
    // 45 frames are 1.5 s, enough for the first tick and both moves. Only changes are kept, so
    // neither the frames between ticks nor the first tick's move of 0 leaves an entry.
    for (int i = 0; i < 45; ++i) {
        const float before = caret->localPosition().x;
        FrameLoop::Instance().RunFrame();
        if (caret->localPosition().x != before) moves.push_back(caret->localPosition().x - before);
    }
    // The first tick a second after enabling moves it by 0, then +0.5, -0.5 every 0.2 s.
    EXPECT_EQ(moves, (std::vector<float>{0.5f, -0.5f}));
    // The two moves cancel out, so the nudge must not let the caret drift.
    EXPECT_FLOAT_EQ(caret->localPosition().x, x0);
}

TEST_F(SmallWidgets, ScriptsCountShakeAndScaleTheirWidgets) {
    auto* number = Make<Text>("Number", {100, 50}, {100, 40}, Color::white());
    number->set_fontSize(30);
    auto* bell = Make<Image>("Bell", {40, 50}, {20, 20}, Color::white());
    auto* sparks = SceneObject::Create("Sparks");
    sparks->transform()->SetParent(SceneObject::Create("Effect")->transform());
    sparks->AddComponent<ParticleSystem>();
    TimedFrames(1);
    ScriptMachine lua;
    // bell and shakes are globals, which the second chunk needs. The number is set without
    // animation, so 7 is there before another frame runs.
    lua.Run(R"(
        local number = Tessel.SceneObject.Find("Number"):AddComponent("Vesk.VeskEngine.UI.NumberChangeAnimation")
        number:SetTimeAndBigFont(0.5, 40)
        number:SetNum(7, false)
        bell = Tessel.SceneObject.Find("Bell"):AddComponent("Vesk.VeskEngine.UI.ShakeImage")
        bell:SetDeltaTime(1, 0.05)
        bell:Play()
        Tessel.SceneObject.Find("Effect"):AddComponent("Vesk.VeskEngine.UI.SkillParticleScale"):SetScale(3)
        shakes = 0
        local shake = Tessel.SceneObject("Shake"):AddComponent("Vesk.VeskEngine.UI.ShakeComponent")
        shake:Init(function() shakes = shakes + 1 end)
    )",
            "=widgets");
    EXPECT_EQ(number->text(), "7");
    EXPECT_EQ(sparks->transform()->localScale(), Vector3(3, 3, 3));
    InputEvent rise;
    rise.kind = InputEvent::Kind::Acceleration;
    rise.vector = {0, 1, 0};
    // One frame serves both checks: it delivers a rise of 1, enough to count as a shake, and gives
    // the bell its first turn.
    Input::Instance().Queue(rise);
    TimedFrames(1);
    EXPECT_GT(bell->transform()->localEulerAngles().z, 1);  // wiggling at once
    lua.Run(R"(
        assert(shakes == 1, shakes)
        bell:Stop()
    )",
            "=stop");
    EXPECT_NEAR(bell->transform()->localEulerAngles().z, 0, 1e-3);
}

TEST_F(SmallWidgets, TemplatesStoreTheFieldsOfWidgetsThatScriptsDoNotSee) {
    Template* stored = Template::FromDescription(ParseJson(R"({"components": [
        {"type": "Vesk.VeskEngine.UI.USmoothScrollView", "fields": {"vertical": false, "distRate": 25}},
        {"type": "Vesk.VeskEngine.UI.UPhotoShow", "fields": {"MoveOnceTime": 4, "WaitMoveTime": 1}},
        {"type": "Vesk.VeskEngine.UI.UHorizontalPageScroll", "fields": {"_CircleEnable": false, "_selfPageTime": 90}},
        {"type": "Vesk.VeskEngine.UI.NumberChangeAnimation", "fields": {"onceTime": 2}},
        {"type": "Vesk.VeskEngine.UI.ShakeImage", "fields": {"timeDelta": 5}},
        {"type": "Vesk.VeskEngine.UI.SkillParticleScale", "fields": {"_scaleSize": 3}},
        {"type": "Vesk.VeskEngine.UI.TextSelector", "fields": {"durationThreshold": 1.5}}]})"),
                                                 nullptr, "widgets");
    // The copy is called after the template with (Clone) added, and the script below finds it by
    // that name. Reading the fields from the copy shows that they passed from the JSON through the
    // stored template into a new object.
    SceneObject* copy = stored->Instantiate(canvas->transform());
    EXPECT_FALSE(copy->GetComponent<USmoothScrollView>()->vertical);
    EXPECT_FLOAT_EQ(copy->GetComponent<USmoothScrollView>()->distRate, 25);
    EXPECT_FLOAT_EQ(copy->GetComponent<UPhotoShow>()->MoveOnceTime, 4);
    EXPECT_FLOAT_EQ(copy->GetComponent<UPhotoShow>()->WaitMoveTime, 1);
    EXPECT_FALSE(copy->GetComponent<UHorizontalPageScroll>()->_CircleEnable);
    EXPECT_EQ(copy->GetComponent<UHorizontalPageScroll>()->_selfPageTime, 90);
    EXPECT_FLOAT_EQ(copy->GetComponent<NumberChangeAnimation>()->onceTime, 2);
    EXPECT_FLOAT_EQ(copy->GetComponent<ShakeImage>()->timeDelta, 5);
    EXPECT_FLOAT_EQ(copy->GetComponent<SkillParticleScale>()->_scaleSize, 3);
    EXPECT_FLOAT_EQ(copy->GetComponent<TextSelector>()->durationThreshold, 1.5f);
    Frames(2);  // woken and run without the rest of their templates: nothing breaks

    ScriptMachine lua;
    // The raw string has its own delimiter because widgets(Clone) puts a closing bracket right
    // before a quote, which would end a plain one. Scripts can get the component, but reading
    // distRate raises an error, and pcall turns that into false.
    lua.Run(R"lua(
        local smooth = Tessel.SceneObject.Find("widgets(Clone)"):GetComponent("Vesk.VeskEngine.UI.USmoothScrollView")
        assert(smooth ~= nil)
        assert(not pcall(function() return smooth.distRate end))
    )lua",
            "=test");
}
