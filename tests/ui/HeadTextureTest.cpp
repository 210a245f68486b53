/*
 * Takes a head widget from a built-in sprite to a downloaded picture and back, checking which
 * child is active and what is drawn. The fixture sets up a headless display of 200 by 100, the
 * types, a canvas and a server for the pictures. Atlas and mask are packed before the widget asks
 * for them, since both are loaded on demand over several frames. The waits therefore run frames,
 * and the one for the download also calls LoadHeadMgr::Update().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/RegisterBaseTypes.h"
#include "engine/canvas/CanvasFixture.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "platform/RegisterPlatformTypes.h"
#include "serve/StandInServer.h"
#include "ui/RegisterUiTypes.h"
#include "ui/head/CustomHeadTexture.h"
#include "ui/head/HeadTexture.h"
#include "ui/head/LoadHeadMgr.h"
#include "world/RegisterWorldTypes.h"
#include "world/load/WorldLoadTest.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;
namespace fs = std::filesystem;

namespace {

const std::string kId = "headtexture0000000000001";

/// Packed atlases and mask, a canvas to draw on, and head images served on loopback.
struct HeadTextures : WorldLoadTest {
    // The display is configured before the canvas is created, and its 200 by 100 pixels are what
    // the probe coordinates refer to. The server must be running before its URL becomes the head
    // prefix.
    HeadTextures() {
        DisplayOptions options;
        options.width = 200;
        options.height = 100;
        options.headless = true;
        Display::Instance().Configure(options);
        auto& types = TypeRegistry::Instance();
        RegisterDeviceTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
        RegisterUiTypes(types);
        InstallDevice();
        auto* root = SceneObject::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        fs::create_directories(scratch.path() / "srv" / "heads");
        server.Start();
        LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD = server.Url("/heads/pv~");
        LoadHeadMgr::InitResFile();
    }
    ~HeadTextures() override { server.Stop(); }

    // Asks for the colour of each pixel, row by row from y = 0. Channels arrive as int and are cut
    // to a byte, so they must lie within 0 to 255.
    static std::string Png(int w, int h, const std::function<Rgba(int x, int y)>& colour) {
        DecodedImage image{w, h, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c : colour(x, y)) image.rgba.push_back(static_cast<std::uint8_t>(c));
        const auto png = EncodePng(image);
        return {png.begin(), png.end()};
    }
    /// An atlas of white sprites of 2 pixels.
    void PackAtlas(const std::string& stem, const std::vector<std::string>& names) {
        std::string sprites;
        // Sprites stand side by side in one row: two names give the rects [0,0,2,2] and [2,0,2,2]
        // in a texture of 4 by 2. Names go into the JSON unescaped, so they must not contain
        // quotes or backslashes.
        for (std::size_t i = 0; i < names.size(); ++i)
            sprites += (i ? "," : "") + std::string("{\"name\":\"") + names[i] + "\",\"rect\":[" +
                       std::to_string(2 * i) + ",0,2,2]}";
        PackFiles("Vesk/UI/Atlas/" + stem + ".ab",
                  {File(stem + "_tex.png", Png(static_cast<int>(2 * names.size()), 2,
                                               [](int, int) {
                                                   return Rgba{255, 255, 255, 255};
                                               })),
                   File(stem + "_sprites.atlas.json",
                        "{\"texture\":{\"asset\":\"" + stem + "_tex\"},\"sprites\":[" + sprites + "]}"),
                   ListTemplate(stem, {stem + "_sprites"})});
    }
    // Both anchors sit on the parent's (0, 0) corner, so the position counts from there: 80 by 80
    // around (100, 50) covers x from 60 to 140.
    template <class G>
    G* Element(const std::string& name, Transform* parent) {
        auto* o = SceneObject::Create(name);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetParent(parent, false);
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_sizeDelta({80, 80});
        rt->set_anchoredPosition({100, 50});
        return o->AddComponent<G>();
    }

    Canvas* canvas = nullptr;
    Vesk::Serve::StandInServer server{{.root = (scratch.path() / "srv").string()}};
};

}  // namespace

TEST_F(HeadTextures, AHeadIsABuiltInSpriteOrADownloadShownThroughTheLoadedMask) {
    PackAtlas("Icon_HeadIcon", {"head_icon_1", "head_3"});
    // The mask lets the right half through.
    PackFiles("Vesk/UI/Texture/mask01.ab", {File("mask01.png", Png(8, 8, [](int x, int) {
                                                     return Rgba{255, 255, 255, x < 4 ? 0 : 255};
                                                 }))});
    std::ofstream(scratch.path() / "srv" / "heads" / ("pv~" + kId + ".png"), std::ios::binary)
        << Png(8, 8, [](int, int) {
               return Rgba{255, 0, 0, 255};
           });

    auto* headObject = SceneObject::Create("Head");
    // With anchors and pivot at (0, 0), the corner from which the children are placed coincides
    // with the canvas's own, whatever size the head has.
    auto* rt = headObject->AddComponent<RectTransform>();
    rt->SetParent(canvas->transform(), false);
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 0});
    rt->set_pivot({0, 0});
    auto* head = headObject->AddComponent<HeadTexture>();
    auto* icon = Element<Image>("Icon", head->transform());
    auto* custom = Element<RawImage>("Custom", head->transform());
    head->Init(icon, custom);
    // Starts loading the mask, which arrives some frames later and is waited for below.
    // ReleaseMaskMat() at the end is its counterpart.
    LoadHeadMgr::InitMaskMat();

    head->SetHead(std::nullopt);  // none: the first built-in head, its atlas loaded on demand
    ASSERT_TRUE(FramesUntil([&] { return icon->sprite() != nullptr; }));
    EXPECT_EQ(icon->sprite()->name(), "head_icon_1");
    EXPECT_TRUE(icon->sceneObject()->activeSelf());
    EXPECT_FALSE(custom->sceneObject()->activeSelf());
    CanvasFixture::DrawFrame();
    EXPECT_EQ(CanvasFixture::Probe(80, 50), (Rgba{255, 255, 255, 255}));

    const std::string url = LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD + kId + ".png";
    head->SetHead(url);
    EXPECT_FALSE(icon->sceneObject()->activeSelf());
    EXPECT_TRUE(custom->sceneObject()->activeSelf());
    // Held here so that the count can be checked after the widget has given the item back.
    auto item = head->customImg()->headItem();
    ASSERT_NE(item, nullptr);
    // Head and mask arrive independently, so both are awaited before drawing. The width of 8 is
    // that of the packed mask, which keeps a texture of another size in that slot from passing for
    // it.
    ASSERT_TRUE(FramesUntil([&] {
        LoadHeadMgr::Update();
        auto* mask = custom->material()->GetTexture("_ETCTex");
        return item->HasLoaded() && mask && mask->width() == 8;
    }));
    CanvasFixture::DrawFrame();
    EXPECT_EQ(CanvasFixture::Probe(120, 50), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(CanvasFixture::Probe(80, 50), (Rgba{0, 0, 0, 255}));  // masked out

    // No wait is needed this time: the atlas is already loaded from the first built-in head, so
    // the sprite is set within the call.
    head->SetHead("head_3");  // built in again: the download is given back
    EXPECT_EQ(item->refCount, 0);
    EXPECT_EQ(icon->sprite()->name(), "head_3");
    EXPECT_TRUE(icon->sceneObject()->activeSelf());
    EXPECT_FALSE(custom->sceneObject()->activeSelf());
    LoadHeadMgr::ReleaseMaskMat();
}
