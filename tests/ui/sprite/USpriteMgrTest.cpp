/*
 * Packs small atlas bundles and drives the sprite manager through its load paths: an image asking
 * for a sprite, the preparation of a list of atlases, and both at once for the same atlas. Loads
 * finish over several frames, so the tests pump frames until IsRegistered, a callback count or
 * IsPending shows the end. The manager is a single shared instance, and Destroy is what lets a
 * test begin a second life with it. The last test plays sprites from a prepared atlas as an
 * animation.
 */
#include <gtest/gtest.h>

#include "base/RegisterBaseTypes.h"
#include "base/TimeHelper.h"
#include "engine/canvas/Graphic.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/ImageCodec.h"
#include "platform/RegisterPlatformTypes.h"
#include "ui/RegisterUiTypes.h"
#include "ui/sprite/USpriteMgr.h"
#include "world/RegisterWorldTypes.h"
#include "world/load/WorldLoadTest.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;

namespace {

struct Sprites : WorldLoadTest {
    // Registering in the constructor puts the types in place before a test body adds a component
    // or loads a bundle.
    Sprites() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterDeviceTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
        RegisterUiTypes(types);
    }
    static USpriteMgr& Mgr() { return *USpriteMgr::Instance(); }
    /// An atlas bundle at `path` (without ".ab") whose sprites are the given names, 2 pixels each.
    void PackAtlas(const std::string& path, const std::vector<std::string>& names) {
        // "Vesk/UI/Atlas/Icons" gives "Icons". For a path without a slash rfind returns npos,
        // which wraps to 0 when 1 is added, so the whole path is used.
        const std::string stem = path.substr(path.rfind('/') + 1);
        Tessel::DecodedImage image{static_cast<std::int32_t>(2 * names.size()), 2, {}};
        // Four bytes to a pixel, all 255, make opaque white. Two names need a 4 by 2 image and so
        // 4 * 2 * 4 = 32 bytes.
        image.rgba.assign(static_cast<std::size_t>(image.width * image.height * 4), 255);
        const auto png = Tessel::EncodePng(image);
        std::string sprites;
        // Sprites stand side by side, so the second has the rect [2,0,2,2]. Names go into the JSON
        // unescaped and must hold no quotes or backslashes.
        for (std::size_t i = 0; i < names.size(); ++i)
            sprites += (i ? "," : "") + std::string("{\"name\":\"") + names[i] + "\",\"rect\":[" +
                       std::to_string(2 * i) + ",0,2,2]}";
        // The three files refer to one another by asset name without extension: the list names the
        // sprites file, and that names the texture.
        PackFiles(path + ".ab", {{stem + "_tex.png", Tessel::Bytes(png.begin(), png.end())},
                                 File(stem + "_sprites.atlas.json",
                                      "{\"texture\":{\"asset\":\"" + stem + "_tex\"},\"sprites\":[" + sprites + "]}"),
                                 ListTemplate(stem, {stem + "_sprites"})});
    }
    static Tessel::Image* MakeImage() { return Tessel::SceneObject::Create("img")->AddComponent<Tessel::Image>(); }
    // A missing sprite gets a name of its own, so tests can compare strings without a null check.
    static std::string SpriteName(Tessel::Image* img) { return img->sprite() ? img->sprite()->name() : "<none>"; }
};

}  // namespace

TEST_F(Sprites, ImagesWaitingForOneAtlasShareItsLoadAndAreServedInOrder) {
    PackAtlas("Vesk/UI/Atlas/Icons", {"sword", "shield"});
    PackAtlas("Vesk/UI/Atlas/Icon_PreSprite", {"PreSprite_default"});
    // The placeholder's atlas has to be registered first, as the requests below show its sprite
    // while their own atlas loads.
    Mgr().PrepareAtlas({"Icon_PreSprite"}, {}, {});
    ASSERT_TRUE(FramesUntil([] { return Mgr().IsRegistered("Icon_PreSprite"); }));

    auto* a = MakeImage();
    auto* b = MakeImage();
    std::string order;
    // Each callback appends its letter, so one string records which callbacks ran, how often and
    // in what order.
    auto note = [&order](const char* what) {
        return USpriteMgr::Action::FromLambda([&order, what] { order += what; });
    };
    // Kept in a variable so that both calls pass the same delegate. The repeated request then
    // counts as one, and the order reads "ab" and not "aab".
    const auto cbA = note("a");
    Mgr().SetImageSprite("Icons", "sword", *a, "Icon_PreSprite", "PreSprite_default", cbA);
    Mgr().SetImageSprite("Icons", "sword", *a, "Icon_PreSprite", "PreSprite_default", cbA);  // the same request
    Mgr().SetImageSprite("Icons", "shield", *b, "Icon_PreSprite", "PreSprite_default", note("b"));
    EXPECT_EQ(SpriteName(a), "PreSprite_default");  // the placeholder meanwhile
    EXPECT_TRUE(Mgr().IsPending("Icons"));
    ASSERT_TRUE(FramesUntil([] { return Mgr().IsRegistered("Icons"); }));
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(SpriteName(a), "sword");
    EXPECT_EQ(SpriteName(b), "shield");
    EXPECT_FALSE(Mgr().IsPending("Icons"));

    // Registered: served at once; a missing sprite leaves the image as it is.
    Mgr().SetImageSprite("Icons", "shield", *a, "Icon_PreSprite", "PreSprite_default", note("c"));
    // No frame has run since the call, so the callback was run inside SetImageSprite itself.
    EXPECT_EQ(order, "abc");
    Mgr().SetImageSprite("Icons", "bow", *a, "Icon_PreSprite", "PreSprite_default", note("d"));
    // The callback is not run for a sprite that the atlas lacks; the log line is the only sign of
    // it.
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(SpriteName(a), "shield");
    EXPECT_TRUE(Logged("Icons图集里bow(Sprite type)不存在"));

    // A cancelled request gets nothing; a prefixed name loads from prefix + base path + rest.
    PackAtlas("Other/Vesk/UI/Atlas/Faces", {"smile"});
    // The bar marks where the base path goes in: "Other/|Faces" is loaded from
    // "Other/Vesk/UI/Atlas/Faces".
    Mgr().SetImageSprite("Other/|Faces", "smile", *b, "Icon_PreSprite", "PreSprite_default");
    Mgr().SetImageSprite("Other/|Faces", "smile", *a, "Icon_PreSprite", "PreSprite_default");
    // Cancelling names the image as well, so the other image waiting for the same sprite is still
    // served.
    Mgr().CancelSetImageSprite("Other/|Faces", "smile", *a);
    ASSERT_TRUE(FramesUntil([] { return Mgr().IsRegistered("Other/|Faces"); }));
    EXPECT_EQ(SpriteName(b), "smile");
    EXPECT_EQ(SpriteName(a), "PreSprite_default");
    // The atlas is registered under the name as requested, bar included, and not under the path it
    // was loaded from.
    EXPECT_EQ(Mgr().GetSprite("Other/|Faces", "smile")->name(), "smile");
    EXPECT_EQ(Mgr().GetMat("Icons"), nullptr);

    Mgr().DestroyAtlas("Icons");
    EXPECT_FALSE(Mgr().IsRegistered("Icons"));
    EXPECT_EQ(Mgr().GetSprite("Icons", "sword"), nullptr);
}

TEST_F(Sprites, TheBootPreparesItsAtlasesOncePerLife) {
    PackAtlas("Vesk/UI/Atlas/Global_Common", {"x"});
    PackAtlas("Vesk/UI/Atlas/Global_Main", {"y"});
    int one = 0, all = 0;
    // The same three atlases are asked for each time, and the last of them is never packed here.
    // The per-atlas callback counts first and then throws, so a run that stopped at the first
    // exception would leave the count at 1.
    auto prepare = [&] {
        Mgr().PrepareAtlas({"Global_Common", "Global_Main", "Icon_PreSprite"},
                           USpriteMgr::Action::FromLambda([&all] { ++all; }), USpriteMgr::Action::FromLambda([&one] {
                               ++one;
                               throw std::runtime_error("caught");
                           }));
    };
    prepare();
    ASSERT_TRUE(FramesUntil([&] { return all == 1; }));
    EXPECT_EQ(one, 3);  // the missing atlas counts too
    EXPECT_TRUE(Mgr().IsRegistered("Global_Main"));
    EXPECT_FALSE(Mgr().IsRegistered("Icon_PreSprite"));
    // The lines are fetched once and both messages are looked for in that copy.
    const auto lines = TakeLines();
    const auto has = [&lines](const std::string& t) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(t) != std::string::npos; });
    };
    EXPECT_TRUE(has("[USpriteMgr] LoadAtlas Icon_PreSprite failed"));
    EXPECT_TRUE(has("[USpriteMgr] run Action failed(caught)"));

    prepare();  // once only
    // A second preparation would need frames to show itself, so some are run before the count is
    // compared.
    Frames(5);
    EXPECT_EQ(one, 3);
    Mgr().PrepareAtlas({}, USpriteMgr::Action::FromLambda([&all] { ++all; }), {});
    // Even an empty list does not run its completion callback once the preparation has been done.
    EXPECT_EQ(all, 1);

    Mgr().Destroy();
    EXPECT_FALSE(Mgr().IsRegistered("Global_Main"));
    // After Destroy the same call works again, and three more callbacks bring the count from 3 to
    // 6.
    prepare();
    ASSERT_TRUE(FramesUntil([&] { return all == 2; }));
    EXPECT_EQ(one, 6);
}

// Two loads of one atlas can both finish, and the one that comes second must not take away sprites
// that images already show.
TEST_F(Sprites, ADuplicateLoadOfARegisteredAtlasDestroysNothingItHandsOut) {
    PackAtlas("Vesk/UI/Atlas/Global_Common", {"x"});
    // The boot's load and an image's load of the same atlas at once, in both orders.
    for (const bool bootFirst : {true, false}) {
        auto* img = MakeImage();
        const auto onDemand = [&] { Mgr().SetImageSprite("Global_Common", "x", *img, "Global_Common", "x"); };
        if (!bootFirst) onDemand();
        Mgr().PrepareAtlas({"Global_Common"}, {}, {});
        if (bootFirst) onDemand();
        // Being registered is not enough: one load may have registered the atlas while the image's
        // request is still waiting.
        ASSERT_TRUE(
            FramesUntil([] { return Mgr().IsRegistered("Global_Common") && !Mgr().IsPending("Global_Common"); }));
        // A few more frames give a delayed destruction the chance to happen before the sprite is
        // looked at.
        Frames(3);
        const Tessel::Ref<Tessel::Sprite> served = Mgr().GetSprite("Global_Common", "x");
        ASSERT_TRUE(served) << bootFirst;
        // Compares pointers and not names, since a sprite from the duplicate load would have the
        // same name.
        EXPECT_EQ(img->sprite(), served.Get()) << bootFirst;
        auto* later = MakeImage();
        Mgr().SetImageSprite("Global_Common", "x", *later, "Global_Common", "x");
        EXPECT_EQ(SpriteName(later), "x") << bootFirst;
        // Also clears the manager for the second round, which needs the atlas unregistered again.
        Mgr().Destroy();
        // The Ref is not assigned in between: it turns false because the sprite it refers to has
        // been destroyed.
        EXPECT_FALSE(served) << "the registered atlas still gives back what it holds";
    }
}

// Notes the shown name only when it changes. A looping animation would add names after "f3", so
// the exact list shows that it stops there.
TEST_F(Sprites, AnAnimationThatDoesNotLoopStopsOnItsLastName) {
    PackAtlas("Vesk/UI/Atlas/Fx", {"f1", "f2", "f3"});
    Mgr().PrepareAtlas({"Fx"}, {}, {});
    ASSERT_TRUE(FramesUntil([] { return Mgr().IsRegistered("Fx"); }));
    auto* anim = Tessel::SceneObject::Create("anim")->AddComponent<UIImageAnimation>();
    // The image stays disabled until the animation has something to show.
    EXPECT_FALSE(anim->curImg()->enabled());
    anim->SetSpritesInfo("Fx", {"f1", "f2", "f3"}, 0.25f, false);
    std::vector<std::string> shown;
    for (int i = 0; i < 60; ++i) {
        Frame();
        const std::string name = SpriteName(anim->curImg());
        if (shown.empty() || shown.back() != name) shown.push_back(name);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"<none>", "f2", "f3"}));
    EXPECT_TRUE(anim->curImg()->enabled());
    EXPECT_FALSE(anim->bPlay);
}
