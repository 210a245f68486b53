/*
 * Checks SCVUtil's area tests, placements, ray picking and number formatting against values worked
 * out by hand, then the sizing and timed fill of a WarningPro marker. The fixture sets its views
 * up directly, without a pool or a model. Area and formatting cases are tables run by one loop.
 * The placement and marker tests are sequences: each step starts from the state the last one left,
 * so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NickFixture.h"
#include "base/LayerType.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "game/flag/WarningPro.h"
#include "game/sc/SCV.h"
#include "game/sc/SCVUtil.h"

using namespace VeskTest;
using MMO::SC::SCV;
using MMO::SC::SCVUtil;
using Tessel::SceneObject;
using Tessel::Vector3;

namespace {

struct Areas : NickFixture {
    SCV& ViewAt(Vector3 at, Vector3 dir = {0, 0, 1}) {
        auto scv = std::make_shared<SCV>();
        scv->SetInfo();
        scv->set_pos(at);
        scv->set_dir(dir);
        views.push_back(scv);
        return *scv;
    }
    /// A character's picking capsule named `name`, standing at `at`, on the layer "Role" unless told.
    static SceneObject* Body(const std::string& name, Vector3 at,
                             int layer = Vesk::VeskEngine::Game::LayerType::Layer_Role_L) {
        // The object is raised by half the capsule's height of 2, so that the body stands on `at`
        // and a ray at height 1 meets its middle.
        auto* go = SceneObject::Create(name);
        go->set_layer(layer);
        go->transform()->set_position(at + Vector3{0, 1, 0});
        auto* capsule = go->AddComponent<Tessel::CapsuleCollider>();
        capsule->set_radius(0.5f);
        capsule->set_height(2);
        return go;
    }
    // Owns the views behind the references ViewAt returns. Growth moves the pointers and not the
    // views, so `self` stays good when `other` is added.
    std::vector<std::shared_ptr<SCV>> views;
};

// A ground offset at an angle from +z towards +x: Deg(90, 2) is (2, 0, 0) up to rounding. The
// sector cases face +z, so the angle is also how far off the facing they lie.
Vector3 Deg(float degrees, float length) {
    const float r = degrees * Tessel::Mathf::Deg2Rad;
    return {std::sin(r) * length, 0, std::cos(r) * length};
}

}  // namespace

// The radii don't widen each shape alike. Range adds both whole: 3 + 1 + 1 = 5, edge included. The
// ring's hole shrinks to 3 - 0.5 - 0.5 = 2. The rectangle, 4 long and 2 wide with radii 0 and 2,
// gains 1 on a side: 0.5 behind or 1.9 beside is in, 1.1 behind or 2.1 beside is out.
TEST_F(Areas, TheAreaTestsWidenByTheBodiesAndIgnoreHeight) {
    const Vector3 c{1, 0, 1};
    const Vector3 f{0, 0, 1};
    // A 90 degree sector reaches 45 to each side. At 60 off and 0.5 away the edge is only 0.5 *
    // sin 15 = 0.13 off, yet radii 0 and 1 leave the view out; at 50 off and 4 away it is 4 * sin
    // 5 = 0.35 off, and radii 1 and 0 let it in. So the first radius counts at the sides, while
    // the reach takes both: 5 + 1 + 1 = 7.
    const struct {
        const char* what;
        Vector3 at;
        bool (*test)(SCV&, Vector3, Vector3);
        bool inside;
    } cases[] = {
        {"range: 5 away, 3 + 1 + 1", c + Vector3{5, 7, 0},
         [](SCV& s, Vector3 o, Vector3) { return SCVUtil::InRange(s, o, 3, 1, 1); }, true},
        {"range: just beyond", c + Vector3{5.01f, 0, 0},
         [](SCV& s, Vector3 o, Vector3) { return SCVUtil::InRange(s, o, 3, 1, 1); }, false},
        {"ring: inside the hole", c + Vector3{1, 0, 0},
         [](SCV& s, Vector3 o, Vector3) { return SCVUtil::InRing(s, o, 5, 3, 0.5f, 0.5f); }, false},
        {"ring: on the band", c + Vector3{0, 0, -2},
         [](SCV& s, Vector3 o, Vector3) { return SCVUtil::InRing(s, o, 5, 3, 0.5f, 0.5f); }, true},
        {"cross: along the bar", c + Vector3{0.9f, 3, 5.9f},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InCross(s, o, d, 5, 2, 0.5f, 0.5f); }, true},
        {"cross: across the bar", c + Vector3{-5.9f, 0, 0.9f},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InCross(s, o, d, 5, 2, 0.5f, 0.5f); }, true},
        {"cross: in the corner", c + Vector3{3, 0, 3},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InCross(s, o, d, 5, 2, 0.5f, 0.5f); }, false},
        {"rect: 0.5 behind, radius 2", c + Vector3{0, 0, -0.5f},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InRect(s, o, d, 4, 2, 0, 2); }, true},
        {"rect: 1.1 behind", c + Vector3{0, 0, -1.1f},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InRect(s, o, d, 4, 2, 0, 2); }, false},
        {"rect: far end", c + Vector3{1.9f, 0, 4.9f},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InRect(s, o, d, 4, 2, 0, 2); }, true},
        {"rect: too wide", c + Vector3{2.1f, 0, 2},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InRect(s, o, d, 4, 2, 0, 2); }, false},
        {"sector: 30 off, at full reach", c + Deg(30, 6.99f),
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InSector(s, o, d, 5, 90, 1, 1); }, true},
        {"sector: 30 off, beyond", c + Deg(30, 7.01f),
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InSector(s, o, d, 5, 90, 1, 1); }, false},
        {"sector: 60 off, near", c + Deg(60, 0.5f),
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InSector(s, o, d, 5, 90, 0, 1); }, false},
        {"sector: at the apex", c + Vector3{0, 4, 0},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InSector(s, o, d, 5, 90, 0, 1); }, true},
        {"sector: beside, within the body", c + Deg(50, 4),
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InSector(s, o, d, 5, 90, 1, 0); }, true},
        {"sector: behind", c + Vector3{0, 0, -1},
         [](SCV& s, Vector3 o, Vector3 d) { return SCVUtil::InSector(s, o, d, 5, 360, 1, 1); }, false},
    };
    for (const auto& t : cases) {
        SCV& view = ViewAt(t.at);
        // The lowered origin and the tilted facing catch a test that uses height: in the first row
        // the view is 5 away on the ground but sqrt(125) = 11.2 in space.
        EXPECT_EQ(t.test(view, c + Vector3{0, -3, 0}, f + Vector3{0, 2, 0}), t.inside) << t.what;
    }
}

TEST_F(Areas, PlacementsMoveAndTurnViewsRelativeToEachOther) {
    SCV& self = ViewAt({0, 0, 0});
    SCV& other = ViewAt({4, 0, 0}, {1, 0, 0});

    // The result tells whether the point was reached. Here 4 of 10 are covered; the next step of 4
    // has only 2 to go and stops on the point.
    EXPECT_FALSE(SCVUtil::TranslatePos(self, {0, 0, 10}, 4));
    EXPECT_EQ(self.pos(), Vector3(0, 0, 4));
    EXPECT_TRUE(SCVUtil::TranslatePos(self, {0, 0, 6}, 4));  // lands and stays facing it
    EXPECT_EQ(self.pos(), Vector3(0, 0, 6));
    EXPECT_EQ(self.dir(), Vector3(0, 0, 1));
    EXPECT_TRUE(SCVUtil::TranslatePos(self, {0, 0, 6}, -1));  // on the point: a step back stays there
    EXPECT_EQ(self.pos(), Vector3(0, 0, 6));
    EXPECT_FALSE(SCVUtil::TranslateSCV(self, other, 1));
    EXPECT_NEAR(Vector3::Distance(self.pos(), other.pos()), Vector3::Distance({0, 0, 6}, {4, 0, 0}) - 1, 1e-5);
    SCVUtil::TranslateDir(other, 2);
    EXPECT_EQ(other.pos(), Vector3(6, 0, 0));

    // Right of +x is -z; the offset is (right, up, forward).
    SCVUtil::OffsetByRDir(self, other, {1, 2, 3});
    // From (6, 0, 0) facing +x: 3 forward gives x 9, 2 up gives y 2, 1 right gives z -1.
    EXPECT_EQ(self.pos(), Vector3(9, 2, -1));
    SCVUtil::RotateByAngle(self, other, 90);
    EXPECT_EQ(self.dir(), Vector3(0, 0, -1));
    SCVUtil::OffsetBySDir(self, other, {0, 0, 2});
    EXPECT_EQ(self.pos(), Vector3(6, 0, -2));
    // Forward is now the way from the other view to the point, +z, so right is +x and the offset
    // leads from (6, 0, 0) to (7, 0, 1).
    SCVUtil::OffsetByTarget(self, other, {6, 0, 10}, {1, 0, 1});
    EXPECT_EQ(self.dir(), Vector3(0, 0, 1));
    EXPECT_EQ(self.pos(), Vector3(7, 0, 1));

    Vector3 pos, dir;
    // Right and forward carry the length 2, up doesn't: x is 1 + 2 = 3, y is 1, z is 2. The turned
    // direction keeps the length as well.
    SCVUtil::OffsetByVec({1, 0, 0}, {0, 0, 2}, {1, 1, 1}, 90, pos, dir);  // an unnormalised forward scales
    EXPECT_EQ(pos, Vector3(3, 1, 2));
    EXPECT_EQ(dir, Vector3(2, 0, 0));
    SCVUtil::OffsetByVec_SCVPos_SCVDir(other, {0, 0, 1}, 0, pos, dir);
    EXPECT_EQ(pos, Vector3(7, 0, 0));
    SCVUtil::OffsetByVec_Pos_SCVDir(other, {0, 0, 0}, {0, 0, 1}, 0, pos, dir);
    EXPECT_EQ(pos, Vector3(1, 0, 0));
    SCVUtil::OffsetByVec_SCVPos_Dir(other, {0, 0, 1}, {0, 0, 1}, 0, pos, dir);
    EXPECT_EQ(pos, Vector3(6, 0, 1));
}

// One ray runs through all four bodies, but a body counts only if its name reads as a number and
// its layer is the characters'.
TEST_F(Areas, RaysPickTheCharactersByTheNamesOfTheirColliders) {
    Body("12", {0, 0, 0});
    Body("7", {0, 0, 5});
    Body("hero", {0, 0, 10});                                                    // not a number
    Body("99", {0, 0, 15}, Vesk::VeskEngine::Game::LayerType::Layer_Default_L);  // not a character
    Tessel::FrameLoop::Instance().RunFrame();
    // Farthest first.
    EXPECT_EQ(SCVUtil::RayCastRay({{0, 1, -5}, {0, 0, 1}}), (std::vector<std::int32_t>{7, 12}));
    EXPECT_EQ(SCVUtil::RayCastWorld({0, 0, 5}), (std::vector<std::int32_t>{7}));
    EXPECT_TRUE(SCVUtil::RayCastWorld({3, 0, 3}).empty());
    // Through the main camera at (0, 1, -10): the screen's middle looks down the row.
    EXPECT_EQ(SCVUtil::RayCast({Width / 2.0f, Height / 2.0f}), (std::vector<std::int32_t>{7, 12}));
    worldCamera->set_enabled(false);  // no main camera: nothing
    uiCamera->set_enabled(false);
    EXPECT_TRUE(SCVUtil::RayCast({Width / 2.0f, Height / 2.0f}).empty());
}

TEST_F(Areas, NumbersAreFormattedInDigitGroupsWithTwoDecimals) {
    const struct {
        double num;
        const char* text;
    } cases[] = {{0, "0.00"},
                 {1234567.891, "1,234,567.89"},
                 {-1234.5, "-1,234.50"},
                 {999.999, "1,000.00"},
                 {12, "12.00"},
                 {100000, "100,000.00"},
                 // Exact halves round away from zero; what rounds to zero carries no sign.
                 {0.125, "0.13"},
                 {-0.625, "-0.63"},
                 {-0.004, "0.00"}};
    for (const auto& c : cases) EXPECT_EQ(SCVUtil::FormatNum(c.num), c.text) << c.num;
}

TEST_F(Areas, GroundWarningsSizeTheirMarkerAndGrowTheFillOverTheCastTime) {
    auto* marker = SceneObject::Create("warning");
    auto* model = SceneObject::Create("model");
    model->transform()->SetParent(marker->transform(), false);
    SceneObject::Create("edge")->transform()->SetParent(model->transform(), false);
    auto* fill = SceneObject::Create("fill");
    fill->transform()->SetParent(model->transform(), false);
    auto* warning = marker->AddComponent<MMO::SC::Flag::WarningPro>();

    // The scale is 4 / 2 = 2 across and 10 / 2 = 5 along. The centre moves 5 forward, so the area
    // begins at the marker instead of surrounding it.
    warning->RectWarning(1, 10, 4, 2);
    EXPECT_EQ(model->transform()->localScale(), Vector3(2, 0, 5));
    EXPECT_EQ(model->transform()->localPosition(), Vector3(0, 0, 5));
    for (int i = 0; i < 15; ++i) Tessel::FrameLoop::Instance().RunFrame();  // 0.5 s
    EXPECT_EQ(fill->transform()->localScale(), Vector3(1, 1, 0.5f));
    // The centre sits at scale - 1, which holds the back edge of a shape reaching 1 each way at
    // -0.5 - 0.5 = -1 while the front advances.
    EXPECT_EQ(fill->transform()->localPosition(), Vector3(0, 0, -0.5f));
    // 31 frames in all, one more than the full second, so the end doesn't hang on the rounding of
    // summed times.
    for (int i = 0; i < 16; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(fill->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(fill->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(warning->active);

    // The marker is used again, so the circle must also undo the rectangle's shift. Its scale is 6
    // / 3 = 2, and 0.5 s of a 2 s cast fills a quarter.
    warning->CircleWarning(2, 6, 3);
    EXPECT_EQ(model->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(model->transform()->localPosition(), Vector3(0, 0, 0));
    for (int i = 0; i < 15; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(fill->transform()->localScale(), Vector3(0.25f, 0.25f, 0.25f));
    warning->set_enabled(false);  // switched off: the growth stops
    EXPECT_FALSE(warning->active);
    // Enabling it again doesn't resume the growth: the fill is still at 0.25 half a second later.
    warning->set_enabled(true);
    for (int i = 0; i < 15; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(fill->transform()->localScale(), Vector3(0.25f, 0.25f, 0.25f));

    // A marker without its model is an error, and changes nothing.
    auto* bare = SceneObject::Create("bare")->AddComponent<MMO::SC::Flag::WarningPro>();
    EXPECT_THROW(bare->CircleWarning(1, 2, 1), std::invalid_argument);
    EXPECT_FALSE(bare->active);
}
