#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/canvas/CanvasFixture.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Console.h"
#include "platform/PlatformPaths.h"
#include "platform/WebTest.h"
#include "serve/StandInServer.h"
#include "support/Scratch.h"
#include "ui/head/CustomHeadTexture.h"
#include "ui/head/LoadHeadMgr.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;
namespace fs = std::filesystem;

namespace {

const std::string kId = "headpixels00000000000001";

struct HeadPixels : CanvasFixture {
    // The order matters: the data path is set before InitResFile(), which places the disk cache
    // under it, and the server is started before its URL is taken.
    void SetUp() override {
        CanvasFixture::SetUp();
        Vesk::Plugins::PlatformPaths::SetPersistentDataPath(scratch.path().string());
        Console::Instance().SetEcho(false);
        fs::create_directories(scratch.path() / "srv" / "heads");
        server.Start();
        LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD = server.Url("/heads/pv~");
        LoadHeadMgr::InitResFile();
    }
    void TearDown() override { server.Stop(); }

    void ServeRed() const {
        DecodedImage image{8, 8, {}};
        for (int i = 0; i < 64; ++i) image.rgba.insert(image.rgba.end(), {255, 0, 0, 255});
        const auto png = EncodePng(image);
        std::ofstream(scratch.path() / "srv" / "heads" / ("pv~" + kId + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    /// Opaque on the right half only.
    static Texture2D* HalfMask() {
        auto* mask = Object::New<Texture2D>(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) mask->SetPixel(x, y, Color(1, 1, 1, x < 4 ? 0.0f : 1.0f));
        mask->Apply();
        return mask;
    }

    Scratch scratch;
    Vesk::Serve::StandInServer server{{.root = (scratch.path() / "srv").string()}};
};

}  // namespace

TEST_F(HeadPixels, ADownloadedHeadShowsThroughItsMask) {
    ServeRed();
    LoadHeadMgr::InitMaskMat();
    LoadHeadMgr::MaskTexLoadSuccessed(HalfMask());
    auto* raw = Make<RawImage>("Head", {100, 50}, {80, 80}, Color::white());
    auto* head = raw->sceneObject()->AddComponent<CustomHeadTexture>();
    head->SetHead(LoadHeadMgr::UPLOAD_IMAGE_URL_HEAD + kId + ".png", true);
    // The comma draws a frame first and then probes it. The head covers x from 60 to 140, so 20 is
    // plain background, 80 lies in the masked left half and 120 in the visible right half.
    const Rgba background = (DrawFrame(), Probe(20, 50));
    EXPECT_EQ(Probe(120, 50), background);  // hidden until the head arrives
    EXPECT_FALSE(raw->enabled());

    ASSERT_TRUE(RunFramesUntil([&] {
        LoadHeadMgr::Update();
        return head->headItem()->HasLoaded();
    }));
    DrawFrame();
    EXPECT_EQ(Probe(120, 50), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Probe(80, 50), background);  // masked out
    EXPECT_EQ(Probe(50, 50), background);  // outside the head

    // A head asked for again, or one the same key, takes nothing new; leaving releases it.
    auto item = head->headItem();
    head->SetHead(item->key(), true);
    EXPECT_EQ(item->refCount, 1);
    // item keeps the entry alive, so its count can still be read once the component is gone.
    Object::DestroyImmediate(raw->sceneObject());
    EXPECT_EQ(item->refCount, 0);
}
