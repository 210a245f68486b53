/*
 * Runs the loading screen end to end: a packed view template goes through UIResLoadMgr, the view
 * it places is bound to GameLoadingView, and progress arrives by direct calls, events or scripts.
 * The fixture builds the display, the types and the interface root; LoadView runs frames until a
 * view is bound, and Picture draws a frame and reads it back for pixel checks. Both classes are
 * reached through Instance(), so texts, weights and delays set early in a test still hold later in
 * it.
 */
#include <gtest/gtest.h>

#include "base/EventDispatcher.h"
#include "base/RegisterBaseTypes.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/foundation/SafeFile.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/script/ScriptMachine.h"
#include "platform/RegisterPlatformTypes.h"
#include "ui/RegisterUiTypes.h"
#include "ui/loading/GameLoadingView.h"
#include "ui/loading/UIResLoadMgr.h"
#include "world/RegisterWorldTypes.h"
#include "world/load/WorldLoadTest.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;
using Task = GameLoadingTaskType;

namespace {

// The display and the read-back share this size, and the pixel positions in the tests are worked
// out for it.
constexpr int W = 400, H = 200;

/// The first loading view: a bar of 320 by 20 pixels centred 40 pixels above the bottom, dark blue
/// with a green fill, its percentage above it, a notice line near the top and a version line.
const char* kView = R"({
  "components": [{"type": "Tessel.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}}],
  "children": [
    {"name": "SldLoading", "components": [
        {"type": "Tessel.RectTransform", "fields": {"_anchorMin": [0.1, 0], "_anchorMax": [0.9, 0], "_anchoredPosition": [0, 40], "_sizeDelta": [0, 20]}},
        {"type": "Tessel.Image", "fields": {"_color": [0, 0, 0.5, 1]}},
        {"type": "Tessel.Slider", "fields": {"_fill": {"object": "SldLoading/Fill", "component": "Tessel.RectTransform"}}}],
     "children": [
        {"name": "Fill", "components": [
            {"type": "Tessel.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
            {"type": "Tessel.Image", "fields": {"_color": [0, 1, 0, 1]}}]},
        {"name": "Text", "components": [
            {"type": "Tessel.RectTransform", "fields": {"_anchorMin": [0, 1], "_anchorMax": [1, 1], "_anchoredPosition": [0, 20], "_sizeDelta": [0, 24]}},
            {"type": "Tessel.Text", "fields": {"_fontSize": 18, "_alignment": 4, "_color": [1, 1, 1, 1]}}]}]},
    {"name": "NoticePanel", "components": [
        {"type": "Tessel.RectTransform", "fields": {"_anchorMin": [0, 1], "_anchorMax": [1, 1], "_anchoredPosition": [0, -40], "_sizeDelta": [0, 40]}}],
     "children": [
        {"name": "Text", "components": [
            {"type": "Tessel.RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
            {"type": "Tessel.Text", "fields": {"_fontSize": 28, "_alignment": 4, "_color": [1, 1, 1, 1]}}]}]}
  ]
})";

struct Loading : WorldLoadTest {
    Loading() {
        Tessel::DisplayOptions options;
        options.width = W;
        options.height = H;
        options.headless = true;
        Tessel::Display::Instance().Configure(options);
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterDeviceTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
        RegisterUiTypes(types);
        Tessel::InstallDevice();
        // The interface root the game's start data makes.
        auto* root = Tessel::SceneObject::Create("URoot");
        auto* canvas = Tessel::SceneObject::Create("Canvas");
        canvas->transform()->SetParent(root->transform());
        canvas->AddComponent<Tessel::Canvas>();
        // The loader places views under this object, and a script finds it by the path
        // URoot/Canvas/TopLayer, so the names matter.
        auto* top = Tessel::SceneObject::Create("TopLayer");
        auto* rt = top->AddComponent<Tessel::RectTransform>();
        rt->SetParent(canvas->transform(), false);
        // Stretches the layer over the whole canvas, so the view's anchors work on 400 by 200
        // pixels: the bar runs from 0.1 * 400 = 40 to 0.9 * 400 = 360 and covers rows 30 to 50.
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({1, 1});
        rt->set_sizeDelta({0, 0});
    }
    static GameLoadingView& View() { return *GameLoadingView::Instance(); }
    // Starts a phase of five tasks whose weights pair with them by position and add up to 1. Total
    // progress is the sum of weight times task progress.
    static void BootPhase() {
        View().SetTaskProgresses(
            {Task::ResVarFile, Task::ResDepFile, Task::ShaderList, Task::GameCritRes, Task::GameInit},
            {0.05f, 0.05f, 0.1f, 0.6f, 0.2f});
    }
    /// Loads the view through the interface loader and waits until it is bound.
    void LoadView(const UIResLoadMgr::Action& onLoaded = {}) {
        PackFiles("Vesk/UI/Module/FirstLoad/UFirstLoadView.ab", {File("UFirstLoadView.template.json", kView)});
        UIResLoadMgr::Instance()->PrepareLoadView("Vesk/UI/Module/FirstLoad/UFirstLoadView", onLoaded);
        ASSERT_TRUE(FramesUntil([] { return View().gameObject() != nullptr; }));
    }
    /// The whole screen as last drawn, bottom row first.
    static std::vector<std::uint8_t> Picture() {
        Tessel::RenderPipeline::Instance().RequestPicture();
        Frame();
        // With no render texture active, ReadPixels takes its pixels from the screen.
        Tessel::RenderTexture::set_active(nullptr);
        auto* t = Tessel::Object::New<Tessel::Texture2D>(W, H);
        t->ReadPixels(Tessel::Rect(0, 0, W, H), 0, 0);
        std::vector<std::uint8_t> pixels(t->rawData().begin(), t->rawData().end());
        Tessel::Object::DestroyImmediate(t);
        return pixels;
    }
    static std::array<int, 3> At(const std::vector<std::uint8_t>& p, int x, int y) {
        // Four bytes a pixel, rows counted from the bottom: (100, 40) starts at (40 * 400 + 100) *
        // 4 = 64400. Alpha is left out, and x and y must lie on the screen.
        const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }
    /// How many white pixels lie in the rows y0..y1.
    static int WhiteIn(const std::vector<std::uint8_t>& p, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < W; ++x) {
                const auto c = At(p, x, y);
                // All three channels must pass 200, so the green fill and the blue bar do not
                // count as white.
                n += c[0] > 200 && c[1] > 200 && c[2] > 200;
            }
        return n;
    }
};

}  // namespace

TEST_F(Loading, TheBoundViewDrawsItsBarAndChineseTexts) {
    View().SetNotice("正在加载资源");  // cached before any view exists
    BootPhase();
    View().SetTaskProg(Task::ResVarFile, 1);
    View().SetTaskProg(Task::GameCritRes, 0.75f);  // 0.05 + 0.45: half the bar
    LoadView();

    const auto p = Picture();
    // At one half the fill covers x from 40 to 200, so 100 lies in it and 300 beyond it. The blue
    // of 0.5 comes back as 128.
    EXPECT_EQ(At(p, 100, 40), (std::array<int, 3>{0, 255, 0}));  // filled
    EXPECT_EQ(At(p, 300, 40), (std::array<int, 3>{0, 0, 128}));  // still to fill
    // NoticePanel is 40 pixels high and centred 40 below the top edge at 200, which gives rows 140
    // to 180.
    EXPECT_GT(WhiteIn(p, 140, 180), 50);                         // the notice
    EXPECT_GT(WhiteIn(p, 52, 72), 20);                           // "InitGame 50%": no launcher texts, so the key shows
    EXPECT_EQ(View().progressContent(), "InitGame 50%");
    EXPECT_EQ(WhiteIn(p, 0, 25), 0);

    // Hiding takes the whole view away; what was hidden shows again as it was.
    View().SetActive(false, true);
    EXPECT_EQ(WhiteIn(Picture(), 0, H - 1), 0);
    View().SetActive(true, true);
    EXPECT_EQ(At(Picture(), 100, 40), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(Loading, ProgressComesByEventAndAutoModeHidesAtCompletionOnly) {
    View().Init();
    BootPhase();
    auto report = [](Task t, float p) {
        Vesk::VeskEngine::Utils::EventDispatcher::TriggerEvent(GameLoadingEvent::TaskProgUpdated, t, p);
    };
    LoadView();
    report(Task::ConnectToServer, 1);  // not in the phase
    EXPECT_EQ(View().progress(), 0);
    for (Task t : {Task::ResVarFile, Task::ResDepFile, Task::ShaderList, Task::GameCritRes}) report(t, 1);
    report(Task::GameInit, 0.99f);
    // Four finished tasks give 0.05 + 0.05 + 0.1 + 0.6 = 0.8 and GameInit adds 0.2 * 0.99 = 0.198.
    // The text shows 99.8 as 100%, so it can read 100% before the phase is complete.
    EXPECT_NEAR(View().progress(), 0.998f, 1e-5);
    EXPECT_EQ(View().progressContent(), "InitGame 100%");

    int hidden = 0;
    View().SetAutoHideCallback(GameLoadingView::Action::FromLambda([&hidden] { ++hidden; }));
    View().set_isAutoShowHide(true);  // 0.998 is not complete: the screen stays
    EXPECT_TRUE(View().gameObject()->activeSelf());
    EXPECT_EQ(hidden, 0);
    // A new phase takes the place of the boot phase. Its only task at 1 gives 0.9994, which counts
    // as complete although it is short of 1, while 0.998 above did not.
    View().SetTaskProgresses({Task::GameScene}, {0.9994f});
    report(Task::GameScene, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(View().gameObject()->activeSelf());

    // A report below completion shows the screen again, and that show drops a waiting callback.
    View().SetAutoHideCallback(GameLoadingView::Action::FromLambda([&hidden] { ++hidden; }));
    report(Task::GameScene, 0.5f);
    EXPECT_TRUE(View().gameObject()->activeSelf());
    // This hides the screen again, but with the callback dropped nothing is called and the count
    // stays at 1.
    report(Task::GameScene, 1);
    EXPECT_EQ(hidden, 1);
}

// With the second argument false a hide waits for the delay; with true the change is made at once.
// Ten frames being a third of a second, the delay of half a second is 15 frames.
TEST_F(Loading, ADelayedHideRunsOnceAndStopAllEndsItAtOnce) {
    LoadView();
    auto* view = View().gameObject();
    View().set_delayDisapperTime(0.5f);
    View().SetActive(false, false);
    Frames(10);                      // a third of a second
    View().SetActive(false, false);  // does not restart the wait
    View().SetActive(true, false);   // nor cancel it
    EXPECT_TRUE(view->activeSelf());
    // Sixteen frames have now passed since the first call, more than the 15 of the delay. Had the
    // second call restarted the wait, only six would count and the view would still be active.
    Frames(6);
    EXPECT_FALSE(view->activeSelf());

    View().SetActive(true, true);
    View().SetActive(false, false);
    Frames(2);
    EXPECT_TRUE(view->activeSelf());
    View().StopAll();
    EXPECT_FALSE(view->activeSelf());
    Frames(20);
    View().set_delayDisapperTime(0);
    View().SetActive(true, true);
    View().SetActive(false, false);  // no delay: at once
    EXPECT_FALSE(view->activeSelf());
}

TEST_F(Loading, SmoothingAddsStepsUntilTheTimeOrTheTaskIsUp) {
    View().SetTaskProgresses({Task::GameScene}, {1});
    // The values are the time of 2 s, the step of 0.25 and the 0.5 s between steps. Four steps
    // reach 1.0 at 2 s, or 60 frames, so the loop's 70 frames cover them.
    View().SmoothLoading(Task::GameScene, 2, 0.25f, 0.5f);
    std::vector<float> seen;
    for (int i = 0; i < 70; ++i) {
        Frame();
        const float p = *View().progressOf(Task::GameScene);
        // Only changes are recorded, so the check does not depend on the exact frame of a step.
        // Multiples of 0.25 are exact as floats and can be compared with ==.
        if (seen.empty() || seen.back() != p) seen.push_back(p);
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1.0f}));  // one step each 0.5 s

    View().SetTaskProgresses({Task::GameScene}, {1});
    View().SmoothLoading(Task::GameScene, 2, 0.75f, 0.5f);
    // Twenty frames are two thirds of a second: the step at 0.5 s has run, the one at 1 s has not.
    // That one would make 1.5, but the result is held at 1.0.
    Frames(20);
    EXPECT_EQ(*View().progressOf(Task::GameScene), 0.75f);
    Frames(20);  // the second step, after 1 s, passes 1 and ends the routine
    EXPECT_EQ(*View().progressOf(Task::GameScene), 1.0f);
    EXPECT_FLOAT_EQ(View().progress(), 1.0f);
}

TEST_F(Loading, ScriptsRegisterPhasesFromOneListAndDriveTheScreen) {
    LoadView();
    Tessel::ScriptMachine lua;
    // The list names the tasks first and then their weights in the same order, so ShaderList
    // finished gives 0.5; the extra 7 has no partner and changes neither weight. A string in place
    // of a task must raise an error that pcall can catch.
    lua.Run(R"(
        local V = Vesk.VeskEngine.UI.GameLoadingView.Instance
        local T = Vesk.VeskEngine.UI.GameLoadingTaskType
        V:SetTaskProgresses({T.ResVarFile, T.ShaderList, 0.5, 0.5, 7})
        V:SetTaskProg(T.ShaderList, 1)
        assert(math.abs(V.progress - 0.5) < 1e-6, V.progress)
        V:SetProgress(0.5, T.GameUpdate)
        V:SetVersion("1.2.3")
        assert(not pcall(function() V:SetTaskProgresses({"x", 1}) end))
    )",
            "phase");
    EXPECT_EQ(View().weightOf(Task::ResVarFile), 0.5f);
    EXPECT_EQ(View().weightOf(Task::GameUpdate), std::nullopt);
    EXPECT_EQ(View().progressContent(), "UpdateGame 50%");
    EXPECT_EQ(View().versionContent(), "1.2.3");  // cached: this view has no version line
}

TEST_F(Loading, AThrowingCallbackStillBindsAndASecondViewReplacesTheFirst) {
    // The loader logs what the callback throws and binds the view all the same, which is what
    // LoadView waits for.
    LoadView(UIResLoadMgr::Action::FromLambda([] { throw std::runtime_error("oops"); }));
    EXPECT_TRUE(Logged("UIResLoadMgr PrepareLoadView onLoadViewLoaded Error (oops)"));
    // A Ref and not a plain pointer, since it is tested below after the object is destroyed and
    // then reads as false.
    Tessel::Ref<Tessel::SceneObject> first = View().gameObject();
    EXPECT_EQ(first->transform()->parent()->sceneObject()->name(), "TopLayer");
    EXPECT_EQ(first->transform()->GetChild(0)->sceneObject()->name(), "CommonBG_go");

    // LoadView would not do here: it waits for any bound view, and the first one already meets
    // that. The wait below is for a different object.
    UIResLoadMgr::Instance()->PrepareLoadView("Vesk/UI/Module/FirstLoad/UFirstLoadView", {});
    ASSERT_TRUE(FramesUntil([&] { return View().gameObject() != first.Get(); }));
    Frame();
    EXPECT_FALSE(first);
    EXPECT_TRUE(View().gameObject());

    UIResLoadMgr::Instance()->ReleaseAllRes();
    UIResLoadMgr::Instance()->ReleaseAllRes();
    EXPECT_EQ(View().gameObject(), nullptr);
    View().SetNotice("still cached");
    EXPECT_EQ(View().noticeContent(), "still cached");
}

TEST_F(Loading, AViewWithoutItsBarIsLoggedAndStillShowsItsTexts) {
    auto* view = Tessel::SceneObject::Create("Bare");
    auto* notice = Tessel::SceneObject::Create("NoticePanel");
    notice->transform()->SetParent(view->transform());
    auto* text = Tessel::SceneObject::Create("Text");
    text->transform()->SetParent(notice->transform());
    auto* label = text->AddComponent<Tessel::Text>();
    View().SetNotice("公告");
    View().SetViewGO(view, nullptr);
    EXPECT_TRUE(Logged("loading view Bare has no bar SldLoading"));
    EXPECT_EQ(label->text(), "公告");
    View().SetProgress(0.5f, std::string("x"));  // nothing to fill, nothing raised; the text as given
    EXPECT_EQ(View().progressContent(), "x");
}

TEST_F(Loading, ScriptsHoldTheLoadsTheyStartAndAreToldOfTheirSuccess) {
    PackFiles("Vesk/UI/Module/FirstLoad/UFirstLoadView.ab", {File("UFirstLoadView.template.json", kView)});
    auto font = Tessel::ReadWholeFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    ASSERT_TRUE(font);
    PackFiles("Vesk/Font/FZY4JW.ab", {{"FZY4JW.ttf", *font}});
    Tessel::ScriptMachine lua;
    auto run = [&lua](const char* code) {
        try {
            lua.Run(code, "=test");
        } catch (const Tessel::LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    };
    // Each call is a chunk of its own, so the scripts in this test keep their values in globals; a
    // local would be gone by the next chunk.
    auto isTrue = [&lua](const char* expression) {
        return lua.Load(std::string("return ") + expression, "=test").Call<bool>();
    };
    run(R"(
        M = Vesk.VeskEngine.UI.UIResLoadMgr.Instance
        view = "Vesk/UI/Module/FirstLoad/UFirstLoadView"
        placed = 0
        fontLoad = M:PrepareFont("Vesk/Font/FZY4JW")
        viewLoad = M:PrepareLoadView(view, function() placed = placed + 1 end)
        assert(fontLoad.running and viewLoad.running)
    )");
    ASSERT_TRUE(FramesUntil([&] { return isTrue("not fontLoad.running and not viewLoad.running"); }));
    // PrepareLoadView starts its load at once, whereas IEPrepareLoadView returns a routine that
    // does not start until a component runs it. Its callback takes placed from 1 to 2, and its
    // view replaces the first.
    run(R"(
        assert(M.font ~= nil and placed == 1 and M.loadViewGO ~= nil)
        -- The routine forms wait for the same loads; a script starts them on a component.
        host = Tessel.SceneObject.Find("URoot/Canvas/TopLayer").transform
        first = M.loadViewGO
        viewAgain = M:IEPrepareLoadView(view, function() placed = placed + 1 end)
        assert(not viewAgain.started)
        host:StartRoutine(viewAgain)
        fontAgain = M:IEPrepareFont("Vesk/Font/FZY4JW")
        fontHandle = host:StartRoutine(fontAgain)
        assert(viewAgain.started and fontHandle.running)
    )");
    ASSERT_TRUE(FramesUntil([&] { return isTrue("viewAgain.done and fontAgain.done"); }));
    run(R"(
        assert(placed == 2 and M.loadViewGO ~= first and M.font ~= nil)
        -- A stopped load places nothing.
        second = M.loadViewGO
        stopped = M:PrepareLoadView(view, function() placed = 100 end)
        stopped:Stop()
        assert(not stopped.running)
    )");
    // Gives the stopped load time to show itself if it still ran: placed would then be 100 and the
    // view another one.
    Frames(5);
    EXPECT_TRUE(isTrue("placed == 2 and M.loadViewGO == second"));
    UIResLoadMgr::Instance()->ReleaseAllRes();
}

TEST_F(Loading, AScriptTakesAScreenShotAndStopsAnother) {
    Tessel::ScriptMachine lua;
    // Both shots are asked for before a frame runs, and one is stopped by its handle. If the stop
    // failed, shots would get a second entry; if it ended both, shots would stay empty.
    lua.Run(R"(
        local U = Vesk.VeskEngine.UI.UGUITools
        shots = {}
        shot = U.ScreenShot(Tessel.Rect(0, 0, 4, 2), function(t) shots[#shots + 1] = t end)
        stopped = U.ScreenShot(Tessel.Rect(0, 0, 4, 2), function(t) shots[#shots + 1] = "stopped" end)
        assert(shot.running and stopped.running and shot ~= stopped)
        U.StopScreenShot(stopped)
        assert(not stopped.running)
    )",
            "=test");
    Frames(2);
    EXPECT_TRUE(
        lua.Load("return #shots == 1 and shots[1].width == 4 and shots[1].height == 2 and not shot.running", "=test")
            .Call<bool>());
}
