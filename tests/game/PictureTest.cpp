#include <gtest/gtest.h>

#include "Characters.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "game/flag/AvatarFlag.h"
#include "game/flag/BurnPro.h"
#include "game/sc/SCVMgr.h"
#include "luahost/StrForNH.h"

using Tessel::Color;
using VeskTest::Characters;

namespace {

/// Pictures of 3.2 by 3.2 units around (0, 1.4), the character facing the camera at the origin.
struct Pictures : Characters {
    Pictures() {
        PictureCamera(1.6f, {0, 1.4f, 0});
        lua->Run(R"lua(
            ids.Disappear = Vesk.VeskEngine.Utils.StrForNH.AddStr("Q5/Character/Disappear")
            ids.Burn = Vesk.VeskEngine.Utils.StrForNH.AddStr("Q5/Character/Burn")
            calls = 0
            hero = mgr:GenSCV(SC.SCDefine.ZealotType)
            views.hero = hero
            hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
        )lua");
        EXPECT_TRUE(FramesUntil("calls > 0"));
    }

    /// The colour at a world point of the picture's plane, as 0..255 per channel.
    static Color At(Tessel::Texture2D* picture, float x, float y) {
        const int px = static_cast<int>((x + 1.6f) / 3.2f * kPixels);
        const int py = static_cast<int>((y + 0.2f) / 3.2f * kPixels);
        const Color c = picture->GetPixel(px, py);
        return {c.r * 255, c.g * 255, c.b * 255, c.a * 255};
    }
    static void ExpectColour(Tessel::Texture2D* picture, float x, float y, Color want, const char* what) {
        const Color got = At(picture, x, y);
        EXPECT_NEAR(got.r, want.r, 8) << what << " at " << x << ", " << y;
        EXPECT_NEAR(got.g, want.g, 8) << what << " at " << x << ", " << y;
        EXPECT_NEAR(got.b, want.b, 8) << what << " at " << x << ", " << y;
    }
};

const Color kGrey{102, 102, 102, 255}, kRed{255, 0, 0, 255}, kYellow{255, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

}  // namespace

TEST_F(Pictures, TheWeaponsAreInTheHandsAndTheRiderOnTheSeat) {
    auto* standing = Picture("standing");
    ExpectColour(standing, 0, 0.3f, kGrey, "the body");
    // Facing the camera, the right hand is on the picture's left.
    ExpectColour(standing, -0.5f, 1.6f, kRed, "the first weapon, in the right hand");
    ExpectColour(standing, 0.5f, 1.6f, kYellow, "the second weapon, in the left hand");
    ExpectColour(standing, 0, 2.4f, kRed, "the third weapon, over the head");
    ExpectColour(standing, -0.7f, 1.3f, kBlue, "the wing, behind the back");
    ExpectColour(standing, -0.7f, 0.4f, kBlack, "the hidden mount");

    lua->Run("hero:Ride(true)");
    auto* riding = Picture("riding");
    ExpectColour(riding, 0.9f, 0.4f, kGreen, "the mount");
    ExpectColour(riding, 0, 0.4f, kGreen, "the mount under its rider");
    ExpectColour(riding, 0, 1.2f, kGrey, "the rider, whose feet are on the seat at 0.9");
    ExpectColour(riding, -0.5f, 2.5f, kRed, "the weapon, still in the rider's hand");
}

TEST_F(Pictures, AHitFlashesTheCharacterAndAFadeTakesItAway) {
    lua->Run("hero:SetShader(0, true, true)");
    ExpectColour(Picture("flash"), 0, 0.3f, {204, 204, 204, 255}, "the flashing body");
    lua->Run("hero:SetShader(0, true, false)");
    ExpectColour(Picture("after-flash"), 0, 0.3f, kGrey, "the body again");

    // A fade of one second after a tenth of one: half opacity at the switch, then down to nothing.
    lua->Run("hero:SetBurn(ids.Disappear, 1, 0.1)");
    Frames(3);  // the delay, 0.1 s at 1/30 s a frame, has not quite run out
    EXPECT_TRUE(lua->Load("return Vesk.VeskEngine.Utils ~= nil", "=t").Call<bool>());
    auto* switched = Picture("fade-start");
    ExpectColour(switched, 0, 0.3f, {51, 51, 51, 255}, "the body at half opacity");
    Frames(14);
    ExpectColour(Picture("fade-half"), 0, 0.3f, {26, 26, 26, 255}, "the body half way through the fade");
    Frames(20);
    ExpectColour(Picture("fade-end"), 0, 0.3f, kBlack, "the faded body");
    ExpectColour(Picture("fade-end"), -0.5f, 1.6f, kRed, "the weapon, which does not fade");
}

TEST_F(Pictures, ABurnDissolvesAPartAlongItsPattern) {
    // A part on its own, as the effect's users hold one, with a flat pattern of 0.6.
    auto client = std::make_shared<VeskTest::RecordingClient>();
    auto part = MMO::SC::SCVMgr::Instance()->GenAvatarFlag(client, client);
    const int bodyId = lua->Load("return ids.Hero", "=id").Call<int>();
    const int matId = lua->Load("return ids.Grey", "=id").Call<int>();
    part->ReadyToWork(bodyId, matId);
    ASSERT_TRUE(DuckFixture::FramesUntil([&] { return part->done(); }));
    part->Combine();
    ASSERT_NE(part->model(), nullptr);
    lua->Run("hero:Del(); views.hero = nil");
    part->model()->transform()->SetParent(nullptr, false);
    part->model()->transform()->set_position({0, 0, 0});
    part->model()->transform()->set_eulerAngles({0, 180, 0});
    auto* pattern = Tessel::Object::New<Tessel::Texture2D>(1, 1);
    pattern->SetPixel(0, 0, {0.6f, 0.6f, 0.6f, 1});
    pattern->Apply();
    auto* burn = part->model()->AddComponent<MMO::SC::Flag::BurnPro>();
    burn->Init(part, Vesk::VeskEngine::Utils::StrForNH::AddStr("Q5/Character/Burn"), pattern, 2, 0);
    Frame();  // a delay of 0 still waits a frame
    EXPECT_EQ(part->mat()->GetFloat("_Cutout"), 0);
    ExpectColour(Picture("burn-start"), 0, 0.3f, kGrey, "the whole part");
    Frames(29);  // one second after the switch: half burnt, and 0.6 is just above the edge
    EXPECT_NEAR(part->mat()->GetFloat("_Cutout"), 0.5f, 1e-4);
    const Color edge = At(Picture("burn-edge"), 0, 0.3f);
    EXPECT_GT(edge.r, 110) << "reddened at the edge";
    EXPECT_LT(edge.g, 100);
    Frames(10);  // past 0.6: the pattern is gone here
    ExpectColour(Picture("burn-gone"), 0, 0.3f, kBlack, "the burnt part");
    Frames(40);
    EXPECT_EQ(part->model()->GetComponent<MMO::SC::Flag::BurnPro>(), nullptr) << "the burn removes itself";
    EXPECT_EQ(part->mat()->GetFloat("_Cutout"), 1);
    part->Del();
}
