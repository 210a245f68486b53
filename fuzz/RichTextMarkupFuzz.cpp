// Chat messages from other players through the rich-text widget: analysed, wrapped, cut at a line
// limit and measured, whatever they hold. The first byte picks the line limit and the width.
// Small atlases are packed and loaded first, so that images and faces reach real sprites: the
// common one holds "heart" (16 x 16), "wide" (40 x 8) and "tall" (6 x 30), and the face atlas
// faces 123 (three frames) and 456 (one).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/RegisterBaseTypes.h"
#include "base/TimeHelper.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/RegisterAssetsTypes.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/canvas/Text.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/foundation/Bytes.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "launcher/AssetList.h"
#include "pack/BundleWriter.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "platform/RegisterPlatformTypes.h"
#include "resources/ResManager.h"
#include "ui/RegisterUiTypes.h"
#include "ui/richtext/UMultiImageText.h"
#include "ui/sprite/USpriteMgr.h"
#include "world/RegisterWorldTypes.h"

using namespace Vesk::VeskEngine::UI;
namespace fs = std::filesystem;

namespace {

struct SpriteSize {
    std::string name;
    int width, height;
};

/// An atlas bundle of white sprites side by side, under the package's atlas folder.
void PackAtlas(const fs::path& package, const std::string& stem, const std::vector<SpriteSize>& sprites) {
    int width = 0, height = 0;
    std::string list;
    for (const auto& s : sprites) {
        list += (list.empty() ? "" : ",") + std::string("{\"name\":\"") + s.name + "\",\"rect\":[" +
                std::to_string(width) + ",0," + std::to_string(s.width) + "," + std::to_string(s.height) + "]}";
        width += s.width;
        height = std::max(height, s.height);
    }
    Tessel::DecodedImage image{width, height, {}};
    image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    const auto png = Tessel::EncodePng(image);
    const std::string path = "Vesk/UI/Atlas/" + stem + ".ab";
    const auto packed = VeskPack::PackBundle(
        path, {{stem + "_tex.png", Tessel::Bytes(png.begin(), png.end())},
               {stem + "_sprites.atlas.json",
                Tessel::ToBytes("{\"texture\":{\"asset\":\"" + stem + "_tex\"},\"sprites\":[" + list + "]}")},
               {stem + ".template.json",
                Tessel::ToBytes("{\"components\":[{\"type\":\"Vesk.Plugins.Components.AssetList\",\"fields\":"
                                "{\"list\":[{\"asset\":\"" +
                                stem + "_sprites\"}]}}]}")}});
    fs::create_directories((package / path).parent_path());
    std::ofstream(package / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.bytes.data()), static_cast<std::streamsize>(packed.bytes.size()));
}

fs::path& ScratchDir() {
    static fs::path dir = fs::temp_directory_path() / ("vesk-fuzz-richtext-" + std::to_string(::getpid()));
    return dir;
}

std::shared_ptr<UMultiImageText> MakeWidget() {
    Tessel::Console::Instance().SetEcho(false);
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const fs::path dir = ScratchDir();
    fs::create_directories(dir / "pkg");
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(ScratchDir(), ignored);
    });
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(dir.string());
    Vesk::Plugins::PlatformPaths::SetStreamingAssetsPath((dir / "pkg").string());
    Tessel::BundleCache::Instance().SetDirectory(dir / "Cache");
    Tessel::Clock::Instance().SetFixedStep(true);
    auto& types = Tessel::TypeRegistry::Instance();
    Tessel::RegisterSceneTypes(types);
    Tessel::RegisterAssetsTypes(types);
    Tessel::RegisterDeviceTypes(types);
    Tessel::RegisterRenderTypes(types);
    Tessel::RegisterCanvasTypes(types);
    Vesk::Plugins::RegisterPlatformTypes(types);
    if (!types.Find("Vesk.Plugins.Components.AssetList")) Vesk::Plugins::Components::DescribeAssetList(types);
    Vesk::VeskEngine::Base::RegisterBaseTypes(types);
    Vesk::VeskEngine::Game::RegisterWorldTypes(types);
    RegisterUiTypes(types);

    PackAtlas(dir / "pkg", "Global_Common", {{"heart", 16, 16}, {"wide", 40, 8}, {"tall", 6, 30}});
    PackAtlas(dir / "pkg", "Icon_FaceIcon",
              {{"1230001", 16, 16}, {"1230002", 16, 16}, {"1230003", 16, 16}, {"4560001", 24, 12}});
    UMultiImageText::InitColorValue({{"#R", "#ff0000"}, {"#L", "#0000ff"}, {"C_S_P", "<color="}, {"C_S_E", ">"}});
    // "9" names a sprite the atlas lacks, so its token shows as text.
    UMultiImageText::InitFaceValue({{"1", "heart"}, {"12", "wide"}, {"5", "tall"}, {"9", "nosuch"}});
    auto& sprites = *USpriteMgr::Instance();
    sprites.PrepareAtlas({"Global_Common", "Icon_FaceIcon"}, {}, {});
    for (int i = 0; i < 600 && !(sprites.IsRegistered("Global_Common") && sprites.IsRegistered("Icon_FaceIcon")); ++i) {
        Tessel::FrameLoop::Instance().RunFrame();
        Vesk::VeskEngine::Base::ResManager::Instance().Update();
        Vesk::VeskEngine::Base::TimeHelper::Update();
    }
    // Without its sprites the target would fuzz only the text paths: better to stop than to pass.
    if (!sprites.GetSprite("Global_Common", "wide") || !sprites.GetSprite("Icon_FaceIcon", "1230001")) std::abort();

    auto* canvas = Tessel::SceneObject::Create("Canvas")->AddComponent<Tessel::Canvas>();
    auto* o = Tessel::SceneObject::Create("msg");
    o->AddComponent<Tessel::RectTransform>()->SetParent(canvas->transform(), false);
    o->AddComponent<Tessel::Text>()->set_fontSize(14);
    return UMultiImageText::Create(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto widget = MakeWidget();
    if (size == 0) return 0;
    const std::uint8_t pick = data[0];
    const std::string message(reinterpret_cast<const char*>(data) + 1, size - 1);
    widget->gameObject->GetComponent<Tessel::RectTransform>()->set_sizeDelta(
        {static_cast<float>(20 + (pick >> 2) * 8), 20});
    widget->setDefindLineCount(pick & 3);
    widget->setMsg(message);
    for (const LinkItem& link : widget->linkList)
        if (link.start < 0 || link.start > link.stop) std::abort();
    const auto shown = static_cast<std::int32_t>(widget->realShowContent.size());
    for (const ImageItem& image : widget->normalImageList)
        if (image.active && (image.start < 0 || image.start > shown || !image.image)) std::abort();
    // Under a line limit no more lines are shown than it allows (an empty last line shows nothing,
    // nor does one that holds only the closers of spans still open at the end).
    if (const std::int32_t limit = pick & 3; limit != 0) {
        std::string_view text = widget->realShowContent;
        for (;;) {
            if (!text.empty() && text.back() == '\n') {
                text.remove_suffix(1);
                continue;
            }
            const auto open = text.rfind("</");
            if (open == std::string_view::npos || !text.ends_with('>') || text.find('>', open) != text.size() - 1)
                break;
            text.remove_suffix(text.size() - open);
        }
        if (std::count(text.begin(), text.end(), '\n') + 1 > limit) std::abort();
    }
    widget->Update();  // the faces' first tick
    widget->calcSize(message);
    return 0;
}
