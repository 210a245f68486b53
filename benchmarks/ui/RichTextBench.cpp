// richtext.scale    setMsg of a 2,000-character chat message against one of 200
// richtext.objects  scene objects made when a message with images, faces and links is shown again
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "launcher/AssetList.h"
#include "pack/BundleWriter.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "platform/RegisterPlatformTypes.h"
#include "resources/ResManager.h"
#include "support/Figures.h"
#include "ui/RegisterUiTypes.h"
#include "ui/richtext/UMultiImageText.h"
#include "ui/sprite/USpriteMgr.h"
#include "world/RegisterWorldTypes.h"

using namespace Vesk::VeskEngine::UI;
namespace fs = std::filesystem;

namespace {

/// An atlas bundle of 16 x 16 sprites with the given names.
void PackAtlas(const fs::path& root, const std::string& stem, const std::vector<std::string>& names) {
    // The sprites lie side by side in one opaque white strip: three names give an image of 48 x 16
    // and 3,072 bytes of RGBA.
    Tessel::DecodedImage image{static_cast<std::int32_t>(16 * names.size()), 16, {}};
    image.rgba.assign(static_cast<std::size_t>(image.width) * 16 * 4, 255);
    const auto png = Tessel::EncodePng(image);
    std::string sprites, list = "{\"asset\":\"" + stem + "_sprites\"}";
    // Each rectangle starts 16 pixels after the one before, so the third sprite's is [32,0,16,16].
    for (std::size_t i = 0; i < names.size(); ++i)
        sprites += (i ? "," : "") + std::string("{\"name\":\"") + names[i] + "\",\"rect\":[" + std::to_string(16 * i) +
                   ",0,16,16]}";
    const std::string path = "Vesk/UI/Atlas/" + stem + ".ab";
    // The three entries refer to each other by file name without extension: the template lists the
    // _sprites asset, and that one names the _tex image. A renamed entry must be renamed in the
    // JSON that points to it too.
    const auto packed = VeskPack::PackBundle(
        path,
        {{stem + "_tex.png", Tessel::Bytes(png.begin(), png.end())},
         {stem + "_sprites.atlas.json",
          Tessel::ToBytes("{\"texture\":{\"asset\":\"" + stem + "_tex\"},\"sprites\":[" + sprites + "]}")},
         {stem + ".template.json",
          Tessel::ToBytes("{\"components\":[{\"type\":\"Vesk.Plugins.Components.AssetList\",\"fields\":{\"list\":[" +
                          list + "]}}]}")}});
    // An ofstream creates no folders, so the bundle's nested path has to exist first.
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.bytes.data()), static_cast<std::streamsize>(packed.bytes.size()));
}

// One turn of the loop by hand: the scene's frame, then the resource manager, then the time
// helper. main repeats it while the atlases load.
void Frame() {
    Tessel::FrameLoop::Instance().RunFrame();
    Vesk::VeskEngine::Base::ResManager::Instance().Update();
    Vesk::VeskEngine::Base::TimeHelper::Update();
}

/// A chat line of about `length` characters: words, colours, images, faces, links and Chinese.
std::string Message(std::size_t length) {
    // One pass over the parts is 101 bytes. The length is counted in bytes, so the Chinese part
    // weighs more than its characters suggest.
    static const std::string parts[] = {"Meet me at the gate ",
                                        "#Rnow#n ",
                                        "#5#n ",
                                        "#123 ",
                                        "\xE4\xB8\xAD\xE6\x96\x87\xE8\x81\x8A\xE5\xA4\xA9 ",
                                        "#L=item7#nsword#n ",
                                        "with the others, ",
                                        "bring potions! "};
    std::string m;
    // Whole parts are added until the length is reached, and the surplus is cut off: for 200, two
    // passes give 202 bytes and the last two go.
    for (std::size_t i = 0; m.size() < length; ++i) m += parts[i % std::size(parts)];
    return m.substr(0, length);
}

std::shared_ptr<UMultiImageText> MakeWidget() {
    // The canvas is made on the first call and shared by all later widgets, so its cost falls on
    // the first one alone.
    static Tessel::Canvas* canvas = Tessel::SceneObject::Create("Canvas")->AddComponent<Tessel::Canvas>();
    auto* o = Tessel::SceneObject::Create("Msg");
    auto* rt = o->AddComponent<Tessel::RectTransform>();
    rt->SetParent(canvas->transform(), false);
    rt->set_sizeDelta({300, 20});
    o->AddComponent<Tessel::Text>()->set_fontSize(18);
    return UMultiImageText::Create(o);
}

// The widget and the message are made before the loop, so the time covers setMsg alone. The same
// text is set again in each iteration on the same widget, so the figure is mostly about repeated
// shows, not the first.
void ShowMessages(benchmark::State& state, std::size_t length) {
    auto widget = MakeWidget();
    const std::string message = Message(length);
    for (auto _ : state) {
        widget->setMsg(message);
        benchmark::DoNotOptimize(widget->realShowContent.data());
    }
    // Google Benchmark may call this body several times, and each call makes a widget of its own;
    // a finished one is switched off before the next.
    widget->gameObject->SetActive(false);
}

// Shows the message, replaces it with plain text and shows it again, counting scene objects just
// before and after the last step. A widget that reuses what the first show made gives 0.
double ObjectsOnSecondShow() {
    auto widget = MakeWidget();
    const std::string message = Message(600);
    widget->setMsg(message);
    widget->setMsg("between");
    const auto before = Tessel::Object::FindObjectsOfType<Tessel::SceneObject>().size();
    widget->setMsg(message);
    const auto after = Tessel::Object::FindObjectsOfType<Tessel::SceneObject>().size();
    // Both lists must hold something, so a message that lost only its images or only its link
    // parts is caught too.
    const bool shown = !widget->normalImageList.empty() && !widget->linkEventImageList.empty();
    widget->gameObject->SetActive(false);
    // Nothing shown would make nothing: a message without its objects does not count as 0.
    return shown ? static_cast<double>(after - before) : 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    // The process id keeps runs at the same time apart. Packages and cache both lie below this
    // folder, so removing it at the end clears them together.
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-richtext-" + std::to_string(::getpid()));
    fs::create_directories(dir / "pkg");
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
    // The type is described here only if the registrations above have not done so. The packed
    // templates name it, so it has to be known before an atlas is loaded.
    if (!types.Find("Vesk.Plugins.Components.AssetList")) Vesk::Plugins::Components::DescribeAssetList(types);
    Vesk::VeskEngine::Base::RegisterBaseTypes(types);
    Vesk::VeskEngine::Game::RegisterWorldTypes(types);
    RegisterUiTypes(types);

    // The bundles go into the folder set as the streaming assets path, and must be there before
    // PrepareAtlas asks for them by stem.
    PackAtlas(dir / "pkg", "Global_Common", {"heart"});
    PackAtlas(dir / "pkg", "Icon_FaceIcon", {"1230001", "1230002", "1230003"});
    UMultiImageText::InitColorValue({{"#R", "#ff0000"}, {"#L", "#0000ff"}, {"C_S_P", "<color="}, {"C_S_E", ">"}});
    // Ties the message's #5 to the sprite packed in Global_Common; the key and the sprite name
    // must match those used above.
    UMultiImageText::InitFaceValue({{"5", "heart"}});
    auto& sprites = *USpriteMgr::Instance();
    sprites.PrepareAtlas({"Global_Common", "Icon_FaceIcon"}, {}, {});
    // Loading goes on over several frames, so frames are run until both atlases are registered.
    // The limit of 600 keeps a failed load from hanging the benchmark.
    for (int i = 0; i < 600 && !(sprites.IsRegistered("Global_Common") && sprites.IsRegistered("Icon_FaceIcon")); ++i)
        Frame();

    // The long message is ten times the short one, so a cost that grows in step with length gives
    // about 10 and meets the goal of 15, while a quadratic one would head for 100.
    VeskBench::Ratio(
        "richtext.scale", 15, [](benchmark::State& s) { ShowMessages(s, 2000); },
        [](benchmark::State& s) { ShowMessages(s, 200); });
    // With a goal of 0, a single new object on the second show is a miss. Main measures this
    // figure before it runs the ratio, whatever the order here.
    VeskBench::Figure("richtext.objects", 0, ObjectsOnSecondShow);
    // The status is kept so that the folder can be removed before returning it.
    const int status = VeskBench::Main(argc, argv);
    fs::remove_all(dir);
    return status;
}
