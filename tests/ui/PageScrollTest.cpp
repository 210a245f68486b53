#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "WidgetFixture.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/Widgets.h"
#include "engine/script/ScriptMachine.h"
#include "ui/scroll/UHorizontalPageScroll.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;

namespace {

// Page n shows colour n - 1.
const std::array<Rgba, 5> kPageColours{
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {255, 0, 255, 255}}};

/// A 150 x 100 scroll view centred on the screen, its content holding three pages of 150 side by
/// side and a next and a previous button above; every page announced is painted in its colour.
struct PageScroll : WidgetTest {
    void SetUp() override {
        WidgetTest::SetUp();
        auto* view = Rect("Scroll", {100, 50}, {150, 100});
        view->sceneObject()->AddComponent<Image>()->set_color(Color::black());
        view->sceneObject()->AddComponent<RectMask2D>();
        auto* content = Rect("Content", {75, 50}, {150, 100}, view);
        auto* grid = content->sceneObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {150, 100};
        grid->set_enabled(false);
        for (int i = 0; i < 3; ++i)
            Rect("Page" + std::to_string(i), {75.0f + 150.0f * static_cast<float>(i), 50}, {150, 100}, content)
                ->sceneObject()
                ->AddComponent<Image>();
        auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
        scroll->set_content(content);
        scroll->vertical = false;
        pages = view->sceneObject()->AddComponent<UHorizontalPageScroll>();
        pages->SetNextPage = UHorizontalPageScroll::NextPageDelegate::FromLambda([this](std::int32_t n, Transform* go) {
            announced.push_back(n);
            const Rgba c = kPageColours[static_cast<std::size_t>(n - 1)];
            go->sceneObject()->GetComponent<Image>()->set_color(Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1));
        });
        pages->SetCurrentPage = UHorizontalPageScroll::CurPageDelegate::FromLambda(
            [this](std::int32_t cur, std::int32_t) { current.push_back(cur); });
        auto button = [&](const char* name, float x) {
            auto* o = Rect(name, {x, 90}, {20, 20})->sceneObject();
            o->AddComponent<Image>();
            o->AddComponent<Button>();
            return o;
        };
        pages->NextButton = button("Next", 190);
        pages->PrevButton = button("Prev", 10);
        Frames(1);  // starts the carousel and lays the canvas out, so that the first press finds it
    }
    /// The colour in the middle of the view.
    static Rgba Shown() {
        DrawFrame();
        return Probe(100, 50);
    }
    static Rgba Page(int n) { return kPageColours[static_cast<std::size_t>(n - 1)]; }
    void Settle() { Frames(20); }

    UHorizontalPageScroll* pages = nullptr;
    std::vector<std::int32_t> announced, current;
};

}  // namespace

TEST_F(PageScroll, FastSwipesTurnPagesAndShortOrSlowOnesGlideBack) {
    pages->ResetPage(1, 5);
    EXPECT_EQ(Shown(), Page(1));

    Drag({150, 50}, {30, 50}, 12);  // 120 to the left in 13 frames
    Settle();
    EXPECT_EQ(pages->curPage(), 2);
    EXPECT_EQ(Shown(), Page(2));

    Drag({150, 50}, {50, 50}, 10);  // 100 is not more than the threshold
    Settle();
    EXPECT_EQ(pages->curPage(), 2);
    Drag({150, 50}, {30, 50}, 40);  // 120, but over 41 frames
    Settle();
    EXPECT_EQ(pages->curPage(), 2);
    EXPECT_EQ(Shown(), Page(2));

    Drag({30, 50}, {150, 50}, 12);  // to the right: the previous page
    Settle();
    EXPECT_EQ(pages->curPage(), 1);
    EXPECT_EQ(Shown(), Page(1));
    pages->PreviousScreen();  // circular: before page 1 comes page 5
    Settle();
    EXPECT_EQ(pages->curPage(), 5);
    EXPECT_EQ(Shown(), Page(5));
    // Page 3 was announced for the short drag and kept for the slow one; the list of the last
    // two announced pages keeps the current one.
    EXPECT_EQ(announced, (std::vector<std::int32_t>{1, 2, 3, 1, 5}));
}

TEST_F(PageScroll, OnTheGamesCameraCanvasASwipeTurnsThePageByTheFinger) {
    UseGameCanvas();
    pages->ResetPage(1, 5);
    EXPECT_EQ(Shown(), Page(1));
    Transform* content = pages->GetCurPageTrans()->parent();
    const float start = content->localPosition().x;
    Press(InputEvent::Kind::PointerDown, 150, 50);
    for (float x = 140; x >= 90; x -= 10) Press(InputEvent::Kind::PointerMove, x, 50);
    EXPECT_NEAR(content->localPosition().x, start - 60, 0.01f);  // with the finger
    Press(InputEvent::Kind::PointerUp, 90, 50);
    Settle();
    EXPECT_EQ(pages->curPage(), 1);  // 60: glides back
    Drag({150, 50}, {30, 50}, 12);
    Settle();
    EXPECT_EQ(pages->curPage(), 2);
    EXPECT_EQ(Shown(), Page(2));
}

TEST_F(PageScroll, DraggingAWholePitchTurnsThePageDuringTheDrag) {
    pages->ResetPage(1, 5);
    Press(InputEvent::Kind::PointerDown, 170, 50);
    for (float x = 160; x >= 10; x -= 10) Press(InputEvent::Kind::PointerMove, x, 50);
    EXPECT_EQ(pages->curPage(), 2);  // 160 moved: the objects rotated under the finger
    Press(InputEvent::Kind::PointerUp, 10, 50);
    Settle();
    EXPECT_EQ(pages->curPage(), 2);  // the 10 beyond glide back
    EXPECT_EQ(Shown(), Page(2));
}

TEST_F(PageScroll, ABoundedCarouselHoldsAtItsEndsAndHidesItsButtons) {
    pages->InitProperties(false, 0);
    pages->ResetPage(9, 3);  // beyond the end wraps to page 1
    EXPECT_EQ(pages->curPage(), 1);
    EXPECT_FALSE(pages->PrevButton->activeSelf());
    EXPECT_TRUE(pages->NextButton->activeSelf());

    const float start = pages->startPos();
    Drag({40, 50}, {160, 50}, 12);  // right on page 1: held in place
    EXPECT_FLOAT_EQ(pages->transform()->GetChild(0)->localPosition().x, start);
    Settle();
    EXPECT_EQ(pages->curPage(), 1);

    for (int i = 0; i < 2; ++i) {  // the next button, pressed for real
        Press(InputEvent::Kind::PointerDown, 190, 90);
        Press(InputEvent::Kind::PointerUp, 190, 90);
        Settle();
    }
    EXPECT_EQ(pages->curPage(), 3);
    EXPECT_EQ(Shown(), Page(3));
    EXPECT_FALSE(pages->NextButton->activeSelf());
    EXPECT_TRUE(pages->PrevButton->activeSelf());
    pages->NextScreen();  // nothing beyond the last page
    EXPECT_FALSE(pages->gliding());

    pages->ResetPage(0, 4);  // 0 wraps to the last page
    EXPECT_EQ(pages->curPage(), 4);
    pages->ResetPage(1, 1);
    EXPECT_FALSE(pages->sceneObject()->GetComponent<ScrollRect>()->horizontal);
    EXPECT_FALSE(pages->NextButton->activeSelf());
    EXPECT_FALSE(pages->PrevButton->activeSelf());
}

TEST_F(PageScroll, AutomaticPagingGoesBackAndForthInABoundedCarousel) {
    pages->InitProperties(false, 60);
    pages->ResetPage(1, 3);
    Frames(59);
    EXPECT_FALSE(pages->gliding());  // 60 frames of rest first
    Frames(1);
    EXPECT_TRUE(pages->gliding());
    Frames(5 * 70);
    EXPECT_EQ(std::vector<std::int32_t>(current.begin(), current.begin() + 6),
              (std::vector<std::int32_t>{1, 2, 3, 2, 1, 2}));
}

TEST_F(PageScroll, ScriptsFillThePagesAndTurnThem) {
    ScriptMachine lua;
    lua.Run(R"(
        pages = Tessel.SceneObject.Find("Scroll"):GetComponent("Vesk.VeskEngine.UI.UHorizontalPageScroll")
        filled = {}
        pages.SetNextPage = function(n, page) filled[#filled + 1] = n .. "@" .. page.sceneObject.name end
        pages.SetCurrentPage = function(cur, total) shown = cur .. "/" .. total end
        pages:InitProperties(true, 0)
        pages:ResetPage(2, 3)
        assert(shown == "2/3" and filled[1] == "2@Page1", tostring(filled[1]))
        assert(pages:GetCurPageTrans() == Tessel.SceneObject.Find("Page1").transform)
        pages:PreviousScreen()
    )",
            "=carousel");
    Settle();
    lua.Run(R"(
        assert(filled[2] == "1@Page0" and shown == "1/3", tostring(filled[2]) .. " " .. shown)
        pages:PreviousScreen()  -- circular: from the first to the last
    )",
            "=turn");
    Settle();
    lua.Run(R"(assert(shown == "3/3" and filled[3] == "3@Page2", shown))", "=wrap");
}
