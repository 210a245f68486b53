#include <gtest/gtest.h>

#include <cmath>

#include "NickFixture.h"
#include "base/LayerType.h"
#include "engine/scene/Random.h"
#include "game/nick/NickOne.h"
#include "game/nick/NickPad.h"

using namespace VeskTest;
using MMO::NickUI::NickDefine;
using MMO::NickUI::NickMgr;
using MMO::NickUI::NickOne;
using Tessel::SceneObject;
using Tessel::Vector3;
using Vesk::VeskEngine::Game::LayerType;

namespace {

struct Nicks : NickFixture {
    /// The images under the number's root, left to right: each one's sprite name and x.
    static std::vector<std::pair<std::string, float>> Row(const NickOne& one) {
        std::vector<std::pair<std::string, float>> row;
        for (Tessel::Transform* child : one.root()->transform()->children()) {
            auto* image = child->sceneObject()->GetComponent<Tessel::Image>();
            row.emplace_back(image && image->sprite() ? image->sprite()->name() : "?", child->localPosition().x);
        }
        return row;
    }
    /// The root of the one number in flight.
    static SceneObject* FlyingRoot() { return Nick().numLayer()->transform()->GetChild(0)->sceneObject(); }
    /// The velocity of the one number in flight, measured over the next frame.
    static Vector3 MeasuredVelocity() {
        const Vector3 before = FlyingRoot()->transform()->position();
        Frame();
        return (FlyingRoot()->transform()->position() - before) * 30.0f;
    }
};

}  // namespace

TEST_F(Nicks, MakesItsLayersUnderTheNickLayerAndTakesTheGameCameras) {
    SceneObject* layer = SceneObject::Find("URoot/Canvas/NickLayer");
    ASSERT_EQ(Nick().nickLayer(), layer);
    // Made when missing, the plate layer first.
    EXPECT_EQ(layer->transform()->GetChild(0)->sceneObject()->name(), "HeadPadLayer");
    EXPECT_EQ(layer->transform()->GetChild(1)->sceneObject()->name(), "FightFlyPad");
    EXPECT_EQ(Nick().numLayer()->layer(), LayerType::Layer_Ignore_Raycast_L);
    EXPECT_EQ(Nick().headLayer()->layer(), LayerType::Layer_Ignore_Raycast_L);
    SceneObject* pool = Nick().cachePool();
    EXPECT_EQ(pool->name(), "_Nick_");
    EXPECT_EQ(pool->layer(), LayerType::Layer_NoCamera_L);
    EXPECT_EQ(pool->transform()->localPosition(), Vector3(-1000, -1000, -1000));
    EXPECT_NE(pool->GetComponent<Tessel::Canvas>(), nullptr);
    EXPECT_EQ(Nick().main(), worldCamera);
    EXPECT_EQ(Nick().ui(), uiCamera);

    // A second manager finds the layers the first one made.
    NickMgr::Init();
    EXPECT_EQ(Nick().numLayer()->transform()->parent(), layer->transform());
    EXPECT_EQ(layer->transform()->childCount(), 3);
}

TEST_F(Nicks, AManagerWithoutItsLayerSaysSoIgnoresTheFrameAndRaisesFromTheRest) {
    Tessel::Object::DestroyImmediate(SceneObject::Find("URoot/Canvas/NickLayer"));
    NickMgr::Init();
    EXPECT_TRUE(Logged("NickLayer 找不到"));
    EXPECT_EQ(Nick().main(), nullptr);
    Nick().Update(0.1f);
    Nick().Destroy();
    EXPECT_THROW(Nick().GetRect(), std::exception);
    EXPECT_THROW(Nick().InitSprite(1, "Nums", "n1"), std::exception);
    EXPECT_THROW(Nick().FlyNum(5, 100, {}, false, {}, {0, 1, 0}, 0, 0, 0, 1), std::exception);
    EXPECT_THROW(Nick().GetNickPad(0), std::exception);
    EXPECT_THROW(Nick().Clear(), std::exception);
}

TEST_F(Nicks, KeepsOneImageOfEverySpriteAndCopiesItWhenThatIsAllThereIs) {
    PreparePlaceholder();
    RegisterDigits();
    Nick().InitSprite(100, "Crit", "crit");  // registered already: nothing changes
    const int before = Nick().spriteCount();
    EXPECT_EQ(Nick().SpriteCountOf(100), 1);
    SceneObject* kept = Nick().cachePool()->transform()->GetChild(0)->sceneObject();
    auto* keptImage = kept->GetComponent<Tessel::Image>();
    ASSERT_NE(keptImage, nullptr);
    EXPECT_EQ(keptImage->sprite()->name(), "n0");
    EXPECT_FALSE(keptImage->raycastTarget);
    EXPECT_EQ(dynamic_cast<Tessel::RectTransform*>(kept->transform())->sizeDelta(), Tessel::Vector2(10, 20));

    SceneObject* a = Nick().GetImage(100);
    SceneObject* b = Nick().GetImage(100);
    EXPECT_NE(a, kept);
    EXPECT_NE(b, a);
    EXPECT_EQ(a->GetComponent<Tessel::Image>()->sprite()->name(), "n0");
    EXPECT_EQ(Nick().SpriteCountOf(100), 1);
    Nick().RecycleImage(100, *a);
    Nick().RecycleImage(100, *b);
    EXPECT_EQ(Nick().SpriteCountOf(100), 3);
    EXPECT_EQ(a->transform()->parent(), Nick().cachePool()->transform());
    // Three pooled: the oldest spare is taken out; the registered image stays as the model.
    EXPECT_EQ(Nick().GetImage(100), a);
    EXPECT_EQ(Nick().spriteCount(), before + 1);
    // Spares come back in the order they were given back.
    SceneObject* r1 = Nick().GetRect();
    SceneObject* r2 = Nick().GetRect();
    Nick().RecycleRect(*r2);
    Nick().RecycleRect(*r1);
    EXPECT_EQ(Nick().GetRect(), r2);
    EXPECT_EQ(Nick().GetRect(), r1);
    EXPECT_THROW(Nick().GetImage(999), std::out_of_range);
}

TEST_F(Nicks, BuildsTheRowOfPrefixesAndDigitsCentredOnItsRoot) {
    PreparePlaceholder();
    RegisterDigits();
    const struct {
        std::int64_t value;
        bool flag;
        std::vector<std::string> row;
    } cases[] = {
        {1203, false, {"crit", "n1", "n2", "n0", "n3"}},
        {0, true, {"crit", "n0"}},
        {0, false, {"crit"}},
        {-7, false, {"crit"}},
        {9, false, {"crit", "n9"}},
    };
    for (const auto& c : cases) {
        auto one = Nick().GetNickOne();
        one->GetNum(c.value, 100, {200}, c.flag);
        const auto row = Row(*one);
        ASSERT_EQ(row.size(), c.row.size()) << c.value;
        const float width = 30 + 10 * static_cast<float>(c.row.size() - 1);
        float x = -width / 2 + 15;  // the prefix is 30 wide, centred at its middle
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].first, c.row[i]) << c.value;
            EXPECT_NEAR(row[i].second, x, 1e-4) << c.value << " image " << i;
            x += i == 0 ? 20 : 10;
        }
        auto* rect = dynamic_cast<Tessel::RectTransform*>(one->root()->transform());
        EXPECT_EQ(rect->sizeDelta(), Tessel::Vector2(width, 20)) << c.value;
        one->Del();
    }
}

TEST_F(Nicks, ANumberBuiltAgainGivesBackTheImagesItHeldUnderTheirOwnIds) {
    PreparePlaceholder();
    RegisterDigits();
    auto one = Nick().GetNickOne();
    one->GetNum(12, 100, {200}, false);
    one->GetNum(5, 100, {}, false);
    const auto row = Row(*one);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].first, "n5");
    // The registered model stays pooled; every image taken is back under the id it was taken with.
    for (const std::int32_t id : {101, 102, 200}) EXPECT_EQ(Nick().SpriteCountOf(id), 2) << id;
    EXPECT_EQ(Nick().SpriteCountOf(105), 1);
    one->Del();
    for (const std::int32_t id : {101, 102, 105, 200}) EXPECT_EQ(Nick().SpriteCountOf(id), 2) << id;
    for (const std::int32_t d : {1, 2, 5}) {
        SceneObject* image = Nick().GetImage(100 + d);
        EXPECT_EQ(image->GetComponent<Tessel::Image>()->sprite()->name(), "n" + std::to_string(d));
    }
}

TEST_F(Nicks, ANumberPopsOnItsCurveHoldsThenFliesAndGoesBackToThePools) {
    PreparePlaceholder();
    RegisterDigits();
    Frames(2);
    // Level 0 at scale 1: 0.85 at the start of phase 0, 1 at its end (a·T² + b·T + c over the time left).
    const struct {
        int level;
        float dt, scale;
    } curve[] = {{0, 0.0001f, 0.85f}, {0, 0.35f - 0.156f, 1.2718f}, {1, 0.0001f, 0.85f}, {2, 0.0001f, 0.9f}};
    for (const auto& c : curve) {
        auto one = Nick().GetNickOne();
        one->GetNum(42, 100, {}, false);
        one->Fly({0, 1, 0}, {0, 1, 0}, c.level, 1);
        ASSERT_FALSE(one->Update(c.dt, *worldCamera, *uiCamera));
        EXPECT_NEAR(one->root()->transform()->localScale().x, c.scale, 2e-3) << c.level << " after " << c.dt;
        one->Del();
    }

    // Through the manager: 0.8 s in all at level 0, flying in the last 0.15 s only.
    const int images = Nick().spriteCount();
    Nick().FlyNum(25, 100, {200}, false, {0, 1, 0}, {0, 100, 0}, 0, 0, 0, 2);
    ASSERT_EQ(Nick().flyingCount(), 1);
    // "2" has two images pooled from the numbers above and gives one; "crit" and "5" have one
    // each, which stays: they are copied.
    EXPECT_EQ(Nick().spriteCount(), images - 1);
    const Vector3 over = NickMgr::MapToLayer({0, 1, 0}, *worldCamera, *uiCamera);
    Frames(19);  // 19 frames of 1/30 s: 0.633 s, inside the holding phase
    ASSERT_EQ(Nick().flyingCount(), 1);
    SceneObject* flyRoot = FlyingRoot();
    EXPECT_NEAR(flyRoot->transform()->position().y, over.y, 1e-3);
    EXPECT_NEAR(flyRoot->transform()->localScale().x, 2, 1e-4);
    Frames(3);  // 0.733 s: flying up at 100 units a second since 0.65 s
    EXPECT_NEAR(flyRoot->transform()->position().y, over.y + 100 * (22 / 30.0f - 0.65f), 1e-2);
    Frames(3);  // 0.833 s: the script has ended
    EXPECT_EQ(Nick().flyingCount(), 0);
    EXPECT_EQ(Nick().spriteCount(), images + 2);
    EXPECT_EQ(Nick().SpriteCountOf(200), 2);
    EXPECT_EQ(flyRoot->transform()->parent(), Nick().cachePool()->transform());
}

TEST_F(Nicks, LaunchesAlongTheDirectionTurnedAndScaledWithinTheGivenSpread) {
    PreparePlaceholder();
    RegisterDigits();
    // With no spread: a mostly sideways launch is doubled.
    const struct {
        Vector3 dir, velocity;
    } cases[] = {{{3, 1, 0}, {6, 2, 0}}, {{1, 3, 0}, {1, 3, 0}}};
    for (const auto& c : cases) {
        Nick().FlyNum(1, 100, {}, false, {}, c.dir, 0, 0, 0, 1);
        Frames(21);  // into the flying phase
        const Vector3 v = MeasuredVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-2);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-2);
        Nick().ClearOne();
        EXPECT_EQ(Nick().flyingCount(), 0);
    }
    // Angle 0 and rate 0.5: the direction itself at a factor of 0.5 to 1.
    for (int i = 0; i < 10; ++i) {
        Nick().FlyNum(1, 100, {}, false, {}, {0, 20, 0}, 0, 0.5f, 0, 1);
        Frames(21);
        const Vector3 v = MeasuredVelocity();
        EXPECT_NEAR(v.x, 0, 1e-2);
        EXPECT_GE(v.y, 10 - 1e-2);
        EXPECT_LE(v.y, 20 + 1e-2);
        Nick().ClearOne();
    }
    // An angle of 90 turns it anywhere within a quarter either side, at its own length.
    for (int i = 0; i < 10; ++i) {
        Nick().FlyNum(1, 100, {}, false, {}, {0, 20, 0}, 90, 0, 0, 1);
        Frames(21);
        const Vector3 v = MeasuredVelocity();
        const float length = std::abs(v.y) < std::abs(v.x) ? 40 : 20;
        EXPECT_NEAR(v.magnitude(), length, 2e-2);
        EXPECT_GE(v.y, -1e-2);
        Nick().ClearOne();
    }
}

TEST_F(Nicks, BadRequestsRaiseAndLeaveThePoolsAsTheyWere) {
    PreparePlaceholder();
    RegisterDigits();
    const int images = Nick().spriteCount();
    EXPECT_THROW(Nick().FlyNum(5, 100, {}, false, {}, {0, 1, 0}, 0, 0, 3, 1), std::out_of_range);   // level
    EXPECT_THROW(Nick().FlyNum(5, 100, {7}, false, {}, {0, 1, 0}, 0, 0, 0, 1), std::out_of_range);  // prefix
    EXPECT_THROW(Nick().FlyNum(5, 300, {}, false, {}, {0, 1, 0}, 0, 0, 0, 1), std::out_of_range);   // digit
    EXPECT_EQ(Nick().flyingCount(), 0);
    EXPECT_EQ(Nick().spriteCount(), images);
    EXPECT_EQ(Nick().rectCount(), 0);
    EXPECT_THROW(Nick().GetNickPad(2), std::out_of_range);
    EXPECT_THROW(Nick().GetNickPad(-1), std::out_of_range);
    // A script with fewer phases than its count is refused before anything is taken, not from the frame.
    auto saved = NickDefine::step[1];
    auto shortScript = std::make_shared<MMO::NickUI::NickStep>(*saved);
    shortScript->step = static_cast<std::int32_t>(shortScript->time.size()) + 1;
    NickDefine::step[1] = shortScript;
    EXPECT_THROW(Nick().FlyNum(5, 100, {}, false, {}, {0, 1, 0}, 0, 0, 1, 1), std::exception);
    NickDefine::step[1] = saved;
    EXPECT_EQ(Nick().flyingCount(), 0);
    EXPECT_EQ(Nick().rectCount(), 0);
    // The number still flies afterwards.
    Nick().FlyNum(5, 100, {}, false, {}, {0, 1, 0}, 0, 0, 0, 1);
    EXPECT_EQ(Nick().flyingCount(), 1);
}

TEST_F(Nicks, NothingFliesOrMovesWhileACameraIsOff) {
    PreparePlaceholder();
    RegisterDigits();
    Nick().FlyNum(5, 100, {}, false, {}, {0, 1, 0}, 0, 0, 0, 1);
    SceneObject* root = Nick().numLayer()->transform()->GetChild(0)->sceneObject();
    Frame();
    const Vector3 at = root->transform()->localPosition();
    uiCamera->set_enabled(false);
    Frames(30);
    EXPECT_EQ(Nick().flyingCount(), 1);
    EXPECT_EQ(root->transform()->localPosition(), at);
    Nick().FlyNum(6, 100, {}, false, {}, {0, 1, 0}, 0, 0, 0, 1);
    EXPECT_EQ(Nick().flyingCount(), 1);
    uiCamera->set_enabled(true);
    Frames(30);
    EXPECT_EQ(Nick().flyingCount(), 0);
}

TEST_F(Nicks, DestroyGivesEverythingBackAndDropsThePoolButNotTheLayers) {
    PreparePlaceholder();
    RegisterDigits();
    PackPlates();
    Nick().FlyNum(5, 100, {200}, false, {}, {0, 1, 0}, 0, 0, 0, 1);
    auto pad = Nick().GetNickPad(0);
    Nick().RecycleNickPad(pad, *std::static_pointer_cast<MMO::NickUI::NickPad>(pad)->root(), 0);
    EXPECT_EQ(Nick().padCount(0), 0) << "a plate not handed out through BindHeadPad is not taken";
    Tessel::Ref<SceneObject> pool = Nick().cachePool();
    Nick().Destroy();
    EXPECT_FALSE(pool);
    EXPECT_TRUE(Nick().numLayer());
    EXPECT_TRUE(Nick().headLayer());
    EXPECT_EQ(Nick().flyingCount(), 0);
    EXPECT_EQ(Nick().spriteCount(), 0);
    Nick().Destroy();  // once is enough
    Nick().Update(0.1f);
    EXPECT_THROW(Nick().GetRect(), std::exception);
}
