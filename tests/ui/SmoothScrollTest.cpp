#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/Widgets.h"
#include "engine/render/Camera.h"
#include "engine/script/ScriptMachine.h"
#include "ui/scroll/UPhotoShow.h"
#include "ui/scroll/USmoothScrollView.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;

namespace {

struct SmoothScroll : WidgetTest {
    /// A 100 x 100 view over a list of `items` items of 100, along y or x.
    USmoothScrollView* List(bool vertical, int items) {
        auto* view = Rect("List", {100, 50}, {100, 100});
        view->sceneObject()->AddComponent<Image>();
        auto* content =
            Rect("Content", {0, 0}, vertical ? Vector2(100, 100.0f * items) : Vector2(100.0f * items, 100), view);
        auto* item = Rect("Item", {50, 50}, {100, 100}, content)->sceneObject()->AddComponent<LayoutElement>();
        (vertical ? item->preferredHeight : item->preferredWidth) = 100;
        auto* list = view->sceneObject()->AddComponent<USmoothScrollView>();
        list->vertical = vertical;
        list->SetContent(content);
        Frames(1);
        return list;
    }
    static void GlideOut(USmoothScrollView* list) {
        for (int i = 0; i < 600 && !list->finished(); ++i) Frames(1);
    }
};

}  // namespace

TEST_F(SmoothScroll, AGlideEndsOnAnItemWithinTheRange) {
    USmoothScrollView* list = List(true, 40);  // range 3900
    const struct {
        float start, rate, end, duration;
    } cases[] = {
        {0, 30, 1400, 179.4f},  // about 3 s
        {0, 45, 1400, 179.4f},  // as 30
        {0, 10, 700, 59.8f},    // about 1 s
        {0, 5, 500, 24.4f},     // just fast enough
        {500, -10, 0, 11.8f},   // backward, stopped at 0
    };
    for (const auto& c : cases) {
        list->SetIndex(static_cast<std::int32_t>(c.start / 100) + 1);
        list->StartScroll(c.start, c.rate);
        EXPECT_NEAR(list->finalPos(), c.end, 1e-3) << c.rate;
        EXPECT_NEAR(list->duration(), c.duration, 0.1) << c.rate;
        GlideOut(list);
        EXPECT_NEAR(list->offset(), c.end, 1e-3) << c.rate;
    }
    list->StartScroll(300, 4.9f);  // too slow: nothing starts
    EXPECT_TRUE(list->finished());

    list->SetIndex(1);
    EXPECT_FLOAT_EQ(list->offset(), 0);
    list->SetIndex(3);
    list->StartScroll(250, 0);  // nothing; index by the item at the view's start
    EXPECT_EQ(list->GetIndex(), 3);
}

TEST_F(SmoothScroll, AFlickFollowsTheFingerThenGlidesToAnItemAndNeverPastTheEnd) {
    USmoothScrollView* list = List(true, 12);  // range 1100
    Press(InputEvent::Kind::PointerDown, 100, 20);
    Press(InputEvent::Kind::PointerMove, 100, 40);  // the drag begins here
    Press(InputEvent::Kind::PointerMove, 100, 60);
    EXPECT_FLOAT_EQ(list->offset(), 20);          // with the finger
    Press(InputEvent::Kind::PointerUp, 100, 80);  // 40 up in 2 frames: rate 40 / (2 / 30 x 50) = 12
    EXPECT_FALSE(list->finished());
    GlideOut(list);
    EXPECT_FLOAT_EQ(list->offset(), 800);
    EXPECT_EQ(list->GetIndex(), 9);

    Drag({100, 20}, {100, 90}, 3);  // faster still: would pass the end, stops at it
    GlideOut(list);
    EXPECT_FLOAT_EQ(list->offset(), 1100);
}

TEST_F(SmoothScroll, OnTheGamesScaledCameraCanvasTheListFollowsTheFingerInItsUnits) {
    UseGameCanvas({400, 200});  // a unit is half a pixel: the list's view is at (50, 25) on the screen
    USmoothScrollView* list = List(true, 12);
    Press(InputEvent::Kind::PointerDown, 50, 10);
    Press(InputEvent::Kind::PointerMove, 50, 20);  // the drag begins here
    Press(InputEvent::Kind::PointerMove, 50, 30);
    EXPECT_NEAR(list->offset(), 20, 1e-3);       // 10 pixels are 20 units
    Press(InputEvent::Kind::PointerUp, 50, 40);  // 40 units up in 2 frames: rate 12, as on a plain canvas
    GlideOut(list);
    EXPECT_NEAR(list->offset(), 800, 1e-3);
}

TEST_F(SmoothScroll, AFlickLeftMovesAHorizontalListToLaterItems) {
    USmoothScrollView* list = List(false, 12);
    Drag({140, 50}, {70, 50}, 3);
    GlideOut(list);
    EXPECT_GT(list->offset(), 0);
    EXPECT_GT(list->GetIndex(), 1);
    EXPECT_FLOAT_EQ(list->offset(), 100.0f * static_cast<float>(list->GetIndex() - 1));
}

TEST_F(SmoothScroll, ScriptsSetUpTheListAndJumpToAnItem) {
    List(true, 12);
    ScriptMachine lua;
    lua.Run(R"(
        local view = Tessel.SceneObject.Find("List")
        local list = view:GetComponent("Vesk.VeskEngine.UI.USmoothScrollView")
        list:SetContent(view.transform:Find("Content"))
        list:SetIndex(4)
        assert(list:GetIndex() == 4)
        list:SetIndex(-2147483648)  -- far before the first item, and no fault
        assert(list:GetIndex() < -2000000000)
    )",
            "=list");
}

namespace {

struct PhotoStrip : WidgetTest {
    void SetUp() override {
        WidgetTest::SetUp();
        auto* view = Rect("Photo", {100, 50}, {100, 100});
        view->sceneObject()->AddComponent<Image>()->set_color(Color::black());
        view->sceneObject()->AddComponent<RectMask2D>();
        view->sceneObject()->AddComponent<ScrollRect>();
        auto* point = Rect("ViewPoint", {0, 100}, {100, 100}, view);
        point->set_pivot({0, 1});
        auto* content = Rect("Content", {0, 0}, {0, 400}, point);
        // A tall picture: red on top, blue below.
        auto part = [&](const char* name, float y, float height, Color c) {
            auto* rt = Rect(name, {50, y}, {100, height}, content);
            rt->set_anchorMin({0, 1});
            rt->set_anchorMax({0, 1});
            rt->set_anchoredPosition({50, y});
            rt->sceneObject()->AddComponent<Image>()->set_color(c);
            return rt;
        };
        part("Picture", -50, 100, Color(1, 0, 0, 1))->sceneObject()->AddComponent<LayoutElement>()->minHeight = 400;
        part("Below", -250, 300, Color(0, 0, 1, 1));
        strip = view->sceneObject()->AddComponent<UPhotoShow>();
        strip->Pause(false);  // counts from now, not from the start of the process
        Frames(1);
    }
    float Y() const { return strip->strip()->localPosition().y; }
    UPhotoShow* strip = nullptr;
};

}  // namespace

TEST_F(PhotoStrip, SweepsRestsAndGlidesBackAfterADrag) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_FLOAT_EQ(strip->sweepLength(), 300);
    // The first sweep runs from the far end toward 0 over 10 s and rests there for 3 s.
    EXPECT_GT(Y(), 290);
    DrawFrame();
    SavePicture("photo-strip-start");
    EXPECT_EQ(Probe(100, 50), blue);  // moved up: the lower part shows
    Frames(300);
    EXPECT_TRUE(strip->resting());
    EXPECT_FLOAT_EQ(Y(), 0);
    DrawFrame();
    EXPECT_EQ(Probe(100, 50), red);
    Frames(90 + 150);
    EXPECT_NEAR(Y(), 150, 3);
    Frames(160);
    EXPECT_FLOAT_EQ(Y(), 300);

    strip->Pause(true);
    strip->strip()->set_localPosition({0, 300.5f, 0});  // between whole units
    Press(InputEvent::Kind::PointerDown, 100, 40);
    Press(InputEvent::Kind::PointerMove, 100, 50);  // the drag begins here
    Press(InputEvent::Kind::PointerMove, 100, 62.7f);
    EXPECT_FLOAT_EQ(Y(), 312.5f);  // 12.7 up moves it by a whole 12
    Press(InputEvent::Kind::PointerUp, 100, 62.7f);
    strip->Pause(false);
    Frames(3);
    Drag({100, 40}, {100, 20}, 2);  // a second drag during the glide back
    Frames(12);                     // 0.3 s: back where it was before the first drag
    EXPECT_FLOAT_EQ(Y(), 300.5f);
    EXPECT_FALSE(strip->sceneObject()->GetComponent<ScrollRect>()->enabled());
}
