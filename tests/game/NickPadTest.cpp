/*
 * Exercises head plates from binding to release: a plate is bound to a view, keeps the values set
 * on it, is built once its template has loaded, stacks its rows, follows the head and goes back to
 * a pool kept per type. Bound makes the view and hands back a plate whose template may still be on
 * its way, so a test runs Built before it looks inside rows, while setters may come earlier. Tests
 * call Update by hand with a chosen time step and both cameras, which makes timed and positional
 * results predictable.
 */
#include <gtest/gtest.h>

#include "NickFixture.h"
#include "engine/canvas/MeshText.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "game/nick/NickPad.h"
#include "game/sc/SCV.h"

using namespace VeskTest;
using MMO::NickUI::BaseNickPad;
using MMO::NickUI::NickMgr;
using MMO::NickUI::NickPad;
using Tessel::SceneObject;
using Tessel::Vector3;
using Vesk::VeskEngine::Utils::StrForNH;

namespace {

struct Plates : NickFixture {
    Plates() {
        PreparePlaceholder();
        PackPlates();
        PackAtlas("Global_Common", {"main_task_team_bg", "main_task_pro", "hp_red"}, 8, 8);
        // Both badges measure 12 by 10, and the expected sizes rest on that: an icon at scale 2 is
        // 24 by 20, and one at scale 1 adds 10 to the height of the stack.
        PackAtlas("Badges", {"star", "moon"}, 12, 10, {240, 200, 60, 255});
        badges = StrForNH::AddStr("Badges");
        star = StrForNH::AddStr("star");
        moon = StrForNH::AddStr("moon");
    }

    /// A view at `at` with its head object, bound to a new plate of `type`.
    std::shared_ptr<NickPad> Bound(int type, Vector3 at = {0, 0, 0}) {
        auto scv = std::make_shared<MMO::SC::SCV>();
        scv->SetInfo();
        scv->BindCollider(7);
        scv->set_pos(at);
        views.push_back(scv);
        // The cast is unchecked and relies on plates of both types being a NickPad or a class
        // derived from it.
        return std::static_pointer_cast<NickPad>(Nick().BindHeadPad(scv, type));
    }
    // Runs frames until the plate reports done. The result is false when that does not happen, so
    // callers wrap it in ASSERT_TRUE before they follow row pointers.
    static bool Built(const NickPad& pad) {
        return FramesUntil([&pad] { return pad.done(); });
    }
    /// The shown rows, bottom up: index and local height of their centre.
    static std::vector<std::pair<int, float>> Shown(const NickPad& pad) {
        std::vector<std::pair<int, float>> rows;
        // Row indices grow upwards, so walking them in order gives the stacking order. A hidden
        // row is left out, which is why the index is stored: the place in the list and the row
        // number drift apart after the first gap.
        for (int i = 0; i < NickPad::_num; ++i)
            if (pad.Row(i)->activeSelf()) rows.emplace_back(i, pad.Row(i)->transform()->localPosition().y);
        return rows;
    }
    // Needs a built plate, since it walks through the template's children. Asking for the base
    // Text also finds a MeshText, so the same helper serves both types.
    static Tessel::Text* NameText(const NickPad& pad) {
        return pad.Row(1)->transform()->GetChild(0)->sceneObject()->GetComponent<Tessel::Text>();
    }
    // Gives null when the object has a plain transform instead of a rectangle.
    static Tessel::RectTransform* Rect(SceneObject* go) {
        return dynamic_cast<Tessel::RectTransform*>(go->transform());
    }

    static const std::vector<bool> all;
    int badges = 0, star = 0, moon = 0;
    // Bound returns just the plate, so the views are kept here for the length of the test;
    // views.back() is the view of the latest call.
    std::vector<std::shared_ptr<MMO::SC::SCV>> views;
};
// One flag for each of the rows 0 to 6. The length matters, because SetShow throws on a vector of
// six.
const std::vector<bool> Plates::all(7, true);

}  // namespace

TEST_F(Plates, ValuesSetBeforeTheTemplateArrivesAppearInRowOrderWhenItDoes) {
    auto pad = Bound(0);
    // No frame has run since Bound, so the template cannot be there yet and the setters below must
    // store their values for the build to apply.
    EXPECT_FALSE(pad->done());
    pad->SetText("Ardent");
    pad->SetText2("Keeper of the Gate");
    pad->SetIcon(badges, star, 2);
    pad->SetBlood(0.4f, 0);
    pad->SetCloud("Hello there", 3);
    pad->SetShow(all);
    ASSERT_TRUE(Built(*pad));
    // Being built covers the template alone. The badge picture comes from its own atlas and can
    // arrive later, hence the second wait before sizes and heights are read.
    SceneObject* icon = pad->Row(3)->transform()->GetChild(0)->sceneObject();
    ASSERT_TRUE(FramesUntil([icon] { return icon->activeSelf(); }));  // the badge atlas arrives

    EXPECT_EQ(NameText(*pad)->text(), "Ardent");
    auto* slider = pad->Row(0)->transform()->GetChild(0)->sceneObject()->GetComponent<Tessel::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    EXPECT_EQ(Rect(icon)->sizeDelta(), Tessel::Vector2(24, 20));
    SceneObject* bubble = pad->Row(6)->transform()->GetChild(0)->sceneObject();
    EXPECT_TRUE(bubble->activeSelf());

    // Blood, name, title, icon and bubble stack upwards; the effect and the second icon have not
    // arrived and take no space.
    const auto rows = Shown(*pad);
    ASSERT_EQ(rows.size(), 5u);
    // The running lower edge of the next row. The blood row is 15 high, so its centre belongs at
    // 7.5 and the name row starts at 15.
    float y = 0;
    for (const auto& [row, centre] : rows) {
        EXPECT_NEAR(centre, y + pad->RowHeight(row) / 2, 1e-4) << "row " << row;
        y += pad->RowHeight(row);
    }
    EXPECT_EQ(rows[0].first, 0);
    EXPECT_FLOAT_EQ(pad->RowHeight(0), 15);
    EXPECT_EQ(rows[3].first, 3);
    EXPECT_FLOAT_EQ(pad->RowHeight(3), 20);
    EXPECT_EQ(rows[4].first, 6);
    EXPECT_GT(pad->RowHeight(1), 0);
    EXPECT_GT(pad->RowHeight(2), 0);
}

TEST_F(Plates, RowsComeAndGoWithoutMovingTheRowsBelow) {
    auto pad = Bound(0);
    ASSERT_TRUE(Built(*pad));
    for (int i = 0; i < NickPad::_num; ++i) EXPECT_FALSE(pad->Row(i)->activeSelf()) << i;  // nothing asked for

    pad->SetText("Ardent");
    pad->SetIcon1(badges, moon, 1);
    // Row 4 is asked for too, but it has no effect to show and stays hidden. Row 3 is switched off
    // for now, so that it can be inserted between visible rows later.
    pad->SetShow({true, true, true, false, true, true, false});
    ASSERT_TRUE(FramesUntil([&pad] { return pad->Row(5)->activeSelf(); }));
    const auto before = Shown(*pad);
    ASSERT_EQ(before.size(), 4u);   // blood, name, title, second icon
    pad->SetIcon(badges, star, 1);  // the atlas is loaded: at once
    pad->SetShowAt(3, true);
    const auto after = Shown(*pad);
    ASSERT_EQ(after.size(), 5u);
    // These pairs hold index and height and are compared without tolerance, since inserting a row
    // above must leave the lower ones exactly where they were.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]);
    // Row 5 was fourth in the list and is now fifth, so it is compared with before[3] below.
    EXPECT_EQ(after[4].first, 5);
    EXPECT_NEAR(after[4].second, before[3].second + 10, 1e-4);  // up by the icon's height
    pad->SetShowAt(3, true);                                    // the same again: nothing
    EXPECT_EQ(Shown(*pad), after);
}

TEST_F(Plates, TheBloodBarGlidesAndTheBubbleHidesOnceItsTimeHasPassed) {
    auto pad = Bound(1);
    ASSERT_TRUE(Built(*pad));
    auto* slider = pad->Row(0)->transform()->GetChild(0)->sceneObject()->GetComponent<Tessel::Slider>();
    // The bar starts full and covers the 0.5 down to its target in one second, so a step of 0.25
    // takes off 0.125: 1, 0.875, 0.75, 0.625, 0.5.
    pad->SetBlood(0.5f, 1);
    for (float expected : {0.875f, 0.75f, 0.625f, 0.5f}) {
        pad->Update(0.25f, worldCamera, uiCamera);
        EXPECT_NEAR(slider->value(), expected, 1e-5);
    }
    // A duration of 0 skips the glide: the slider holds the new value without an Update in
    // between.
    pad->SetBlood(0.2f, 0);
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);

    pad->SetCloud("hi", 3);
    SceneObject* bubble = pad->Row(6)->transform()->GetChild(0)->sceneObject();
    const struct {
        float dt;
        bool shown;
    } steps[] = {{1, true}, {1, true}, {1, true}, {0.01f, false}};  // 0 left is not yet below 0
    // The time left runs 2, 1, 0 and then -0.01, so only the last step hides the bubble.
    for (const auto& s : steps) {
        pad->Update(s.dt, worldCamera, uiCamera);
        EXPECT_EQ(bubble->activeSelf(), s.shown);
    }
    // The bubble's width follows its text, never below 115.
    pad->SetCloud("a", 1);
    // One letter and the margin of 30 come to less than 115, so the minimum decides the width.
    EXPECT_FLOAT_EQ(Rect(bubble)->sizeDelta().x, 115);
    // Sixty wide letters exceed the minimum, and now the text's preferred size sets both sides: 30
    // is added to the width and 55 to the height.
    pad->SetCloud(std::string(60, 'w'), 1);
    auto* text = bubble->transform()->GetChild(0)->sceneObject()->GetComponent<Tessel::MeshText>();
    EXPECT_FLOAT_EQ(Rect(bubble)->sizeDelta().x, text->preferredWidth() + 30);
    EXPECT_FLOAT_EQ(Rect(bubble)->sizeDelta().y, text->preferredHeight() + 55);
}

TEST_F(Plates, APlateFollowsItsViewsHeadThroughBothCameras) {
    auto pad = Bound(0, {2, 0, 3});
    ASSERT_TRUE(Built(*pad));
    pad->Update(1 / 30.0f, worldCamera, uiCamera);
    const Vector3 head = views.back()->headGo()->transform()->position();
    // The head object sits 2 above the view's own position, so a view at (2, 0, 3) has its head at
    // (2, 2, 3).
    EXPECT_EQ(head, Vector3(2, 2, 3));
    const Vector3 expected = NickMgr::MapToLayer(head, *worldCamera, *uiCamera);
    EXPECT_NEAR(pad->pos().x, expected.x, 1e-3);
    EXPECT_NEAR(pad->pos().y, expected.y, 1e-3);
    EXPECT_FLOAT_EQ(pad->root()->transform()->localPosition().z, 0);
}

TEST_F(Plates, APlateFollowsEveryChangeOfEitherCameraAndOfItsLayerAndStaysPutOtherwise) {
    auto pad = Bound(0, {2, 0, 3});
    ASSERT_TRUE(Built(*pad));
    Tessel::Transform* root = pad->root()->transform();
    Tessel::Transform* layer = root->parent();
    // Where the cameras' own projections put the head, in the plate's layer.
    auto expected = [&] {
        // Works the answer out from the cameras alone, without MapToLayer, so a mistake in the
        // plate's own mapping cannot hide in the expectation. The head is read anew at each call
        // because the view moves in the last check.
        const Vector3 head = views.back()->headGo()->transform()->position();
        const Vector3 world = uiCamera->ScreenToWorldPoint(worldCamera->WorldToScreenPoint(head));
        Vector3 local = layer->InverseTransformPoint(world);
        local.z = 0;
        return local;
    };
    auto check = [&](const char* after) {
        // One single Update must pick up the change just made; the text passed in names that
        // change in a failure message.
        pad->Update(1 / 30.0f, worldCamera, uiCamera);
        const Vector3 want = expected(), got = root->localPosition();
        EXPECT_FLOAT_EQ(got.x, want.x) << after;
        EXPECT_FLOAT_EQ(got.y, want.y) << after;
        EXPECT_FLOAT_EQ(got.z, 0) << after;
    };
    check("the first update");
    worldCamera->transform()->Translate({1, 0.5f, 0}, Tessel::Space::World);
    check("the world camera moved");
    worldCamera->transform()->Rotate({0, 5, 0});
    check("the world camera turned");
    worldCamera->fieldOfView = 40;
    check("the field of view narrowed");
    // The changes add up and are not undone, so each check also runs on top of all earlier ones.
    uiCamera->orthographicSize *= 2;
    check("the interface camera zoomed out");
    worldCamera->rect = {0.25f, 0, 0.5f, 1};
    check("the world camera drew on half the screen");
    layer->set_localScale({2, 2, 2});
    check("the layer grew");
    views.back()->set_pos({4, 0, 1});
    check("the view moved");

    // Nothing changed: the plate's root is not moved again, so no rectangle below it is told.
    root->set_hasChanged(false);
    // The earlier moves had raised the flag, so it was cleared first; if it is up after this call,
    // Update wrote the position although nothing had changed.
    pad->Update(1 / 30.0f, worldCamera, uiCamera);
    EXPECT_FALSE(root->hasChanged());
}

TEST_F(Plates, BothTypesShareTheBuildAndDifferOnlyInTheirTitleTexts) {
    auto plain = Bound(0);
    auto mesh = Bound(1);
    plain->SetText("a");
    mesh->SetText("a");
    ASSERT_TRUE(Built(*plain));
    ASSERT_TRUE(Built(*mesh));
    // The first plate's text is a plain Text and the second one's a MeshText, though both were
    // found by the same path through the rows.
    EXPECT_EQ(dynamic_cast<Tessel::MeshText*>(NameText(*plain)), nullptr);
    EXPECT_NE(dynamic_cast<Tessel::MeshText*>(NameText(*mesh)), nullptr);
    EXPECT_EQ(mesh->type(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<MMO::NickUI::NickPad1>(std::shared_ptr<NickPad>(mesh)), nullptr);

    // A template of the other kind lacks the plate's texts: the plate stays unbuilt and says why.
    std::swap(MMO::NickUI::NickDefine::resPath[0], MMO::NickUI::NickDefine::resPath[1]);
    // With the two paths swapped, a type 0 plate loads the template made for type 1.
    auto wrong = Bound(0);
    wrong->SetText("kept");
    // Ten frames give the wrong template time to arrive and be refused; without them done() would
    // be false merely because loading had not finished.
    Frames(10);
    EXPECT_FALSE(wrong->done());
    EXPECT_TRUE(Logged("lacks its rows"));
    wrong->Update(0.1f, worldCamera, uiCamera);  // silent
}

TEST_F(Plates, AGivenBackPlateComesBackResetWithoutLoadingAgain) {
    auto pad = Bound(0);
    pad->SetText("Ardent");
    pad->SetShow(all);
    ASSERT_TRUE(Built(*pad));
    // Remembered to show later that the reused plate still carries the very same template copy.
    SceneObject* copy = pad->pad();
    // Hidden on purpose before it is given back, since Del has to reset visibility as well;
    // otherwise the next view would get an invisible plate.
    pad->set_visible(false);
    EXPECT_FALSE(pad->root()->activeSelf());
    pad->Del();
    EXPECT_TRUE(pad->visible());
    EXPECT_EQ(views.back()->myPad(), nullptr);
    EXPECT_EQ(Nick().padCount(0), 1);
    EXPECT_EQ(Nick().padInUseCount(), 0);
    pad->Del();  // twice: nothing more
    EXPECT_EQ(Nick().padCount(0), 1);

    // Takes the spare plate out of the type 0 pool. It is done at once, with no frame run, and has
    // neither the old name nor any shown row.
    auto again = Bound(0);
    EXPECT_EQ(again, pad);
    EXPECT_TRUE(again->done());
    EXPECT_EQ(again->pad(), copy);
    EXPECT_EQ(NameText(*again)->text(), "");
    EXPECT_EQ(again->root()->transform()->parent(), Nick().headLayer()->transform());
    EXPECT_EQ(Shown(*again).size(), 0u);

    // Clear gives back every plate; Destroy releases the spare ones with their template copies.
    auto other = Bound(1);
    // One plate of each type is in use here, so each pool ends up with one.
    Nick().Clear();
    EXPECT_EQ(Nick().padInUseCount(), 0);
    EXPECT_EQ(Nick().padCount(0), 1);
    EXPECT_EQ(Nick().padCount(1), 1);
    Nick().Destroy();
    // The test's own pointer keeps the plate object alive, but its scene objects are gone and
    // root() reports null.
    EXPECT_EQ(again->root(), nullptr);
}

TEST_F(Plates, BadInputRaisesAndLeavesThePoolsSound) {
    auto pad = Bound(0);
    EXPECT_THROW(Nick().BindHeadPad(views.back(), 2), std::out_of_range);
    EXPECT_THROW(Nick().BindHeadPad(nullptr, 0), std::invalid_argument);
    // Neither refused call may count as a plate in use; the one left is the plate bound at the
    // top.
    EXPECT_EQ(Nick().padInUseCount(), 1);
    // A type-0 plate never enters the type-1 pool.
    EXPECT_THROW(Nick().RecycleNickPad(pad, *pad->root(), 1), std::invalid_argument);
    EXPECT_EQ(Nick().padCount(1), 0);
    EXPECT_EQ(Nick().padInUseCount(), 1);
    EXPECT_THROW(pad->SetShow(std::vector<bool>(6, true)), std::invalid_argument);
    // Rows run from 0 to 6, so 7 is the first index past the end.
    EXPECT_THROW(pad->SetShowAt(7, true), std::out_of_range);
    EXPECT_THROW(pad->SetIcon(9999, 1, 1), std::exception);  // no such string id
    ASSERT_TRUE(Built(*pad));
    EXPECT_THROW(pad->SetShowAt(-1, true), std::out_of_range);
    // The same bad id as before the build: it has to raise at the call in both states, not be
    // stored and fail later.
    EXPECT_THROW(pad->SetIcon(9999, 1, 1), std::exception);

    // A template id that is not registered: no plate, nothing taken.
    const int rects = Nick().rectCount();
    MMO::NickUI::NickDefine::resPath[1] = 9999;
    EXPECT_THROW(Nick().BindHeadPad(views.back(), 1), std::exception);
    EXPECT_EQ(Nick().rectCount(), rects + 1);  // the new plate's root went back
    EXPECT_EQ(Nick().padInUseCount(), 1);
}

TEST_F(Plates, AnEffectHangsUnderTheIconRowOnceItHasLoadedAndGoesWithThePlate) {
    PackFiles("MMO/Effect/Halo.ab", {File("Halo.template.json", R"({"layer": 0, "children": [{"name": "spark"}]})")});
    const int halo = StrForNH::AddStr("MMO/Effect/Halo");
    auto pad = Bound(0);
    pad->SetEffect(halo);  // before the template: kept
    pad->SetShow(all);
    ASSERT_TRUE(Built(*pad));
    ASSERT_TRUE(FramesUntil([&pad] { return pad->Row(3)->transform()->childCount() > 1; }));
    // Child 0 of the row is the icon itself, so the effect is child 1. A Ref is used because it
    // turns false once its object is destroyed, which the checks below depend on.
    Tessel::Ref<SceneObject> effect = pad->Row(3)->transform()->GetChild(1)->sceneObject();
    EXPECT_EQ(effect->name(), "Halo(Clone)");
    // The template says layer 0, so the effect must have been moved to the plate's layer.
    EXPECT_EQ(effect->layer(), pad->pad()->layer());
    EXPECT_TRUE(pad->Row(4)->activeSelf());  // ready, though it takes no height
    EXPECT_FLOAT_EQ(pad->RowHeight(4), 0);

    pad->SetEffect(halo);  // again: the old one goes
    // The old effect is gone after one frame, while its replacement may need more, hence the
    // separate wait that follows.
    Frame();
    EXPECT_FALSE(effect);
    ASSERT_TRUE(FramesUntil([&pad] { return pad->Row(3)->transform()->childCount() > 1; }));
    effect = pad->Row(3)->transform()->GetChild(1)->sceneObject();
    pad->Del();
    // No frame runs after Del, so the effect has to be destroyed within the call.
    EXPECT_FALSE(effect);
}
