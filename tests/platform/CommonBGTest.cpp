/*
 * Drives the shared CommonBG object through real frames on a small headless display and checks
 * what its backgrounds show. A test packs a one-picture bundle into the scratch folder, asks for
 * it by relative path, adds backgrounds under a canvas and runs frames until the load has settled.
 * Loading spans frames, so the state before the first frame (transparent image, size already set)
 * and the state after it are checked separately. The later tests cover competing and failed loads,
 * screen turns, the ways a background leaves the list, and the same calls made from Lua.
 */
#include "engine/assets/RegisterAssetsTypes.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/device/Screen.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Texture.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"
#include "pack/BundleWriter.h"
#include "platform/CommonBG.h"
#include "platform/RegisterPlatformTypes.h"
#include "platform/ScreenResizeHelper.h"
#include "platform/WebTest.h"

using namespace Tessel;
using Vesk::Plugins::UI::CommonBG;
using Vesk::Plugins::Utils::ScreenResizeHelper;
using VeskTest::RunFramesUntil;

namespace {

struct Background : VeskTest::PlatformFrameTest {
    Background() {
        // The 16:9 shape decides the expected size of 1282 in the tests, and the pixel read back
        // at (5, 85) must lie inside these 160 x 90 pixels.
        DisplayOptions options;
        options.width = 160;
        options.height = 90;
        options.headless = true;
        Display::Instance().Configure(options);
        auto& types = TypeRegistry::Instance();
        RegisterSceneTypes(types);
        RegisterAssetsTypes(types);
        RegisterDeviceTypes(types);
        RegisterRenderTypes(types);
        RegisterCanvasTypes(types);
        // Set up before a background exists; the tests then call ScreenResizeHelper::Update
        // themselves after changing the resolution.
        ScreenResizeHelper::Init();
        canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    }

    /// A bundle in the packaged root whose one asset is a picture of that size and colour.
    void WritePicture(const std::string& relative, std::int32_t w, std::int32_t h, Color color) {
        auto* picture = Object::New<Texture2D>(w, h);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) picture->SetPixel(x, y, color);
        const auto packed = VeskPack::PackBundle(relative, {{"LoadingBG.png", picture->EncodeToPNG()}});
        // The source texture is as wide as the one loaded later. Left alive it would be counted by
        // Textures(), and the check that no texture of width 2 remains could not hold.
        Object::DestroyImmediate(picture);
        // The file goes below "pkg/", while the tests ask for it without that prefix: "old.ab" is
        // stored as "pkg/old.ab".
        scratch.Write("pkg/" + relative, std::string(packed.bytes.begin(), packed.bytes.end()));
    }

    static CommonBG& bg() { return *CommonBG::Instance(); }
    // Both lookups are dereferenced unchecked, so the object must be one that AddBG returned.
    static Image* ImageOf(SceneObject* o) { return o->GetComponent<CommonBG::CommonBGComponet>()->image(); }
    static Vector2 SizeOf(SceneObject* o) { return dynamic_cast<RectTransform*>(o->transform())->sizeDelta(); }
    // Tells that no load is pending, not that one succeeded, which is why the tests look at
    // texture() afterwards.
    static bool Settled() { return !bg().loading(); }

    /// Live textures of that width.
    static std::size_t Textures(std::int32_t width) {
        // Counts the textures the engine still knows, so a picture that was loaded and dropped
        // without being destroyed would show up here.
        std::size_t n = 0;
        for (auto* t : Object::FindObjectsOfType<Texture2D>())
            if (t->width() == width) ++n;
        return n;
    }

    Canvas* canvas = nullptr;
};

}  // namespace

TEST_F(Background, ShowsTheLoadedPictureOnEveryBackgroundBehindItsSiblings) {
    WritePicture("Vesk/Driver/LoadingBG.ab", 4, 4, Color::red());
    auto* sibling = SceneObject::Create("Panel");
    // The panel is on the canvas before the background is added, so sibling index 0 below proves
    // that the background was put in front of it in the list and not appended.
    sibling->transform()->SetParent(canvas->transform(), false);

    bg().Init("Vesk/Driver/LoadingBG.ab");
    SceneObject* first = bg().AddBG(*canvas->transform());
    EXPECT_EQ(first->name(), "CommonBG_go");
    EXPECT_EQ(first->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(ImageOf(first)->color().a, 0);        // invisible until the picture arrives
    EXPECT_EQ(SizeOf(first), Vector2(1282, 1282));  // 160 x 90 is 16:9
    // Added while the load is still pending and under another parent: both backgrounds must
    // receive the one picture when it arrives.
    SceneObject* second = bg().AddBG(*sibling->transform());
    ASSERT_TRUE(RunFramesUntil(Settled));
    ASSERT_NE(bg().texture(), nullptr);
    for (SceneObject* o : {first, second}) {
        // White as the image colour leaves the picture's own colours unchanged, so the probe
        // further down can expect pure red.
        EXPECT_EQ(ImageOf(o)->color(), Color::white());
        ASSERT_NE(ImageOf(o)->sprite(), nullptr);
        EXPECT_EQ(ImageOf(o)->sprite()->texture(), bg().texture());
        EXPECT_EQ(ImageOf(o)->sprite()->rect(), Rect(0, 0, 4, 4));
    }
    EXPECT_EQ(bg().count(), 2u);
    // Requested before the frame runs, because ReadPixels below reads what that frame has drawn.
    RenderPipeline::Instance().RequestPicture();
    FrameLoop::Instance().RunFrame();
    auto* probe = Object::New<Texture2D>(1, 1);
    probe->ReadPixels(Rect(5, 85, 1, 1), 0, 0);  // a corner: the square covers the screen
    EXPECT_EQ(probe->GetPixel(0, 0), Color::red());
}

TEST_F(Background, ANewerLoadWinsAndAFailedOneKeepsThePicture) {
    WritePicture("old.ab", 2, 2, Color::green());
    WritePicture("new.ab", 8, 8, Color::blue());
    SceneObject* o = bg().AddBG(*canvas->transform());
    // Reload keeps the backgrounds already added, unlike Init, so the object made above must end
    // up with the new picture.
    bg().Reload("old.ab");
    // Asked for before a frame has run, so the two loads overlap. The widths tell them apart: 2 is
    // the old picture, 8 the new one.
    bg().Reload("new.ab");
    ASSERT_TRUE(RunFramesUntil(Settled));
    for (int i = 0; i < 3; ++i) FrameLoop::Instance().RunFrame();  // whatever the first load still brings
    ASSERT_NE(bg().texture(), nullptr);
    EXPECT_EQ(bg().texture()->width(), 8);
    EXPECT_EQ(Textures(2), 0u);  // the superseded picture was destroyed on arrival, never shown
    EXPECT_EQ(ImageOf(o)->sprite()->texture(), bg().texture());

    bg().Reload("missing.ab");
    ASSERT_TRUE(RunFramesUntil([] { return FrameLoop::Instance().framesRun() > 5; }));
    for (int i = 0; i < 3; ++i) FrameLoop::Instance().RunFrame();
    // The missing bundle must leave texture, width and image colour as the last good load set
    // them.
    ASSERT_NE(bg().texture(), nullptr);
    EXPECT_EQ(bg().texture()->width(), 8);
    EXPECT_EQ(ImageOf(o)->color(), Color::white());

    // A bundle whose main asset is no texture is logged and dropped.
    const auto packed = VeskPack::PackBundle("text.ab", {{"note.txt", ToBytes("not a picture")}});
    scratch.Write("pkg/text.ab", std::string(packed.bytes.begin(), packed.bytes.end()));
    // Empties the captured log so that the search below can match only a line written by the
    // following Reload.
    TakeLines();
    bg().Reload("text.ab");
    ASSERT_TRUE(RunFramesUntil([this] {
        // The guard is taken anew on each poll and released on return, so it is not held while the
        // next frame runs and may log.
        std::lock_guard guard(linesLock);
        for (const auto& line : lines)
            if (line.find("CommonBG load res not a texture (Tessel.TextAsset)") != std::string::npos) return true;
        return false;
    }));
    EXPECT_EQ(bg().texture()->width(), 8);
}

TEST_F(Background, FollowsTheScreenAndForgetsWhatIsRemovedOrDestroyed) {
    WritePicture("bg.ab", 4, 4, Color::red());
    // No frame runs until the wait near the end, so everything up to there happens while the
    // picture is still loading.
    bg().Init("bg.ab");
    SceneObject* shown = bg().AddBG(*canvas->transform());
    SceneObject* hidden = bg().AddBG(*canvas->transform());
    hidden->SetActive(false);
    Screen::SetResolution(720, 1280);  // turned upright
    // Update passes the new resolution on to the registered callbacks; the active background has
    // its new size as soon as it returns.
    ScreenResizeHelper::Update();
    EXPECT_EQ(SizeOf(shown), Vector2(2277, 2277));
    EXPECT_EQ(SizeOf(hidden), Vector2(1282, 1282));  // not told while disabled...
    hidden->SetActive(true);
    EXPECT_EQ(SizeOf(hidden), Vector2(2277, 2277));  // ...and sized when enabled again

    auto* parent = SceneObject::Create("Parent");
    parent->transform()->SetParent(canvas->transform(), false);
    SceneObject* child = bg().AddBG(*parent->transform());
    SceneObject* kept = bg().AddBG(*canvas->transform());
    EXPECT_EQ(bg().count(), 4u);
    // Four backgrounds leave one in the list: hidden is destroyed through the list, child goes
    // with its parent, kept is removed but stays alive, and null changes nothing. That is 4 - 3 =
    // 1.
    bg().DestroyBG(hidden);
    Object::DestroyImmediate(parent);
    bg().RemoveBG(kept);
    bg().DestroyBG(nullptr);
    EXPECT_EQ(bg().count(), 1u);
    EXPECT_FALSE(Object::IsAlive(child));
    EXPECT_TRUE(Object::IsAlive(kept));
    EXPECT_EQ(ScreenResizeHelper::callbackCount(), 2u);  // shown's and kept's

    ASSERT_TRUE(RunFramesUntil(Settled));
    // Its alpha is still the 0 it was created with, since it left the list before the picture
    // arrived.
    EXPECT_EQ(ImageOf(kept)->color().a, 0);  // removed: no longer given textures
    EXPECT_EQ(ImageOf(shown)->color(), Color::white());
    // Neither the destroyed nor the removed backgrounds may cause a CommonBG log line when the
    // texture is handed out.
    for (const auto& line : TakeLines()) EXPECT_EQ(line.find("CommonBG"), std::string::npos) << line;

    // Init again: the old objects keep their image, whose texture is destroyed at once.
    Texture2D* old = bg().texture();
    bg().Init("bg.ab");
    // The pointer is kept just to ask whether the texture is alive; after Init it must not be
    // dereferenced.
    EXPECT_FALSE(Object::IsAlive(old));
    EXPECT_EQ(bg().count(), 0u);
    EXPECT_TRUE(Object::IsAlive(ImageOf(shown)));
}

TEST_F(Background, IsPublishedToScripts) {
    WritePicture("lua.ab", 4, 4, Color::red());
    // The script reaches CommonBG by its registered name, so this has to come before the first
    // chunk runs.
    Vesk::Plugins::RegisterPlatformTypes(TypeRegistry::Instance());
    ScriptMachine lua;
    lua.Run(R"(
        local bg = Vesk.Plugins.UI.CommonBG.Instance
        bg:Init("lua.ab")
        made = bg:AddBG(Tessel.SceneObject.Find("Canvas").transform)
    )");
    ASSERT_TRUE(RunFramesUntil(Settled));
    ASSERT_NE(bg().texture(), nullptr);
    EXPECT_EQ(bg().count(), 1u);
    // "made" is a Lua global, so this second chunk can still reach the object of the first. The
    // last assertion wants AddBG with a nil parent to raise an error that pcall catches.
    lua.Run(R"(
        assert(made.name == "CommonBG_go")
        Vesk.Plugins.UI.CommonBG.Instance:DestroyBG(made)
        assert(not Tessel.SceneObject.IsAlive(made))
        assert(not pcall(Vesk.Plugins.UI.CommonBG.Instance.AddBG, Vesk.Plugins.UI.CommonBG.Instance, nil))
    )");
    EXPECT_EQ(bg().count(), 0u);
}

TEST_F(Background, AScriptRunsTheLoadRoutineWhereItChooses) {
    WritePicture("routine.ab", 4, 4, Color::green());
    Vesk::Plugins::RegisterPlatformTypes(TypeRegistry::Instance());
    ScriptMachine lua;
    // CoroutineInit hands back a routine that has not begun. StartRoutine on a transform of the
    // script's choice runs its first step at once, so "started" flips from false to true within
    // this chunk.
    lua.Run(R"(
        local bg = Vesk.Plugins.UI.CommonBG.Instance
        load = bg:CoroutineInit("routine.ab")
        assert(not load.started)
        host = Tessel.SceneObject("host").transform
        handle = host:StartRoutine(load)
        assert(load.started)
    )");
    ASSERT_TRUE(RunFramesUntil(Settled));
    ASSERT_NE(bg().texture(), nullptr);
    EXPECT_EQ(bg().texture()->width(), 4);
    // Reads the globals left by the first chunk: the routine has finished and its handle no longer
    // counts as running.
    EXPECT_TRUE(lua.Load("return load.done and not handle.running", "=test").Call<bool>());
}
