#include "luahost/DebugOverlays.h"

#include <charconv>

#include "base/VLogger.h"
#include "engine/assets/Assets.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/Screen.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Vesk::VeskEngine::Utils {

using Tessel::Clock;
using Tessel::Color;
using Tessel::Gui;
using Tessel::Rect;

namespace {
void UnloadUnused() {
    (void)Tessel::Assets::UnloadUnusedAssets();
}
}  // namespace

Tessel::Delegate<void()> FPS::unloadUnusedAssets{&UnloadUnused};

void FPS::Awake() {
    instance = this;
    lastInterval = Clock::Instance().realtimeSinceStartup();
    style.background = false;
    style.textColor = Color::green();
    style.fontSize = 30;
    t1 = t2 = Clock::Instance().unscaledTime();
}

void FPS::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void FPS::Update() {
    ++frames;
    const float now = Clock::Instance().realtimeSinceStartup();
    if (now > lastInterval + updateInterval) {
        fpsnum = static_cast<float>(frames) / (now - lastInterval);
        frames = 0;
        lastInterval = now;
    }
}

Color FPS::MemoryColor() const {
    double used = 0;
    std::from_chars(usedMemSize.data(), usedMemSize.data() + usedMemSize.size(), used);
    if (used < 300) return Color::green();
    if (used < 400) return Color::yellow();
    if (used < 500) return Color::red();
    return {160 / 255.0f, 65 / 255.0f, 200 / 255.0f, 1};
}

void FPS::OnGUI() {
    const auto w = static_cast<float>(Tessel::Screen::width()), h = static_cast<float>(Tessel::Screen::height());
    const float now = Clock::Instance().unscaledTime();
    if (isShowOutLog && mShowSystemStateLevel != 0) {
        const float panel = isShowMore ? 224.0f : 32.0f;
        Gui::set_color(Color::green());
        Gui::Label(Rect(5, 20, 100, 20), " FPS: " + Tessel::Format("{0:F2}", {fpsnum}), style);
        Tessel::GuiStyle memory = style;
        memory.textColor = MemoryColor();
        Gui::set_color(Color::white());
        Gui::Label(Rect(5, h - 10 - panel, w, 32),
                   Tessel::Format("GraMem:{0} UseMem:{1}({3:F0})/{2} (MB)\n",
                                  {Tessel::DeviceInfo::graphicsMemorySize(), usedMemSize,
                                   Tessel::DeviceInfo::systemMemorySize(), luaMem / 1024}),
                   memory);
        if (isShowMore) {
            Tessel::GuiStyle facts = style;
            facts.textColor = Color::white();
            Gui::Label(Rect(5, h - 202, w, 160),
                       "OS:" + Tessel::DeviceInfo::operatingSystem() + "\nDN:" + Tessel::DeviceInfo::deviceName() +
                           "\nDM:" + Tessel::DeviceInfo::deviceModel() +
                           "\nGDN:" + Tessel::DeviceInfo::graphicsDeviceName() +
                           "\nGDV:" + Tessel::DeviceInfo::graphicsDeviceVersion() +
                           "\nPT:" + Tessel::DeviceInfo::processorType() + "\n",
                       facts);
        }
        Gui::Box(Rect(5, h - 10 - panel, w, panel), "");
    }
    Gui::set_color(Color::white());
    isShowOutLog = Gui::Toggle(Rect(0, 0, 50, 40), isShowOutLog, "FPS");
    if (!isShowOutLog) return;
    isShowMore = Gui::Toggle(Rect(0, 50, 50, 40), isShowMore, "More");
    if (cgc) {
        cgc = false;
        if (collectGarbage) collectGarbage();
        t1 = now;
    } else if (now - t1 > 1) {
        cgc = Gui::Toggle(Rect(200, 0, 50, 40), cgc, "GC");
    }
    if (lgc) {
        lgc = false;
        if (collectLuaGarbage) collectLuaGarbage();
        t2 = now;
    } else if (now - t2 > 1) {
        lgc = Gui::Toggle(Rect(200, 50, 50, 40), lgc, "LuaGC");
    }
    if (rgc) {
        rgc = false;
        if (unloadUnusedAssets) unloadUnusedAssets();
        t3 = now;
    } else if (now - t3 > 1) {
        rgc = Gui::Toggle(Rect(350, 50, 50, 40), rgc, "Unload");
    }
}

void DescribeFPS(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<FPS>(types, "Vesk.VeskEngine.Utils.FPS")
        .Base<Tessel::Component>()
        .Field<&FPS::frames>("frames")
        .Field<&FPS::updateInterval>("updateInterval")
        .Field<&FPS::fpsnum>("fpsnum")
        .Field<&FPS::isShowOutLog>("isShowOutLog")
        .Field<&FPS::isShowMore>("isShowMore")
        .Field<&FPS::usedMemSize>("usedMemSize")
        .Field<&FPS::luaMem>("luaMem")
        .Property<&FPS::ShowSystemStateLevel, &FPS::set_ShowSystemStateLevel>("ShowSystemStateLevel")
        .StaticProperty<[] { return FPS::instance; }>("instance");
}

}  // namespace Vesk::VeskEngine::Utils

void GoPro::OnDestroy() {
    if (!_active) return;
    std::string path;
    for (const Tessel::Transform* t = transform(); t; t = t->parent())
        path = t->sceneObject()->name() + (path.empty() ? "" : "/" + path);
    Vesk::VeskEngine::Base::VLogger::Error("是谁杀了我 " + path + "\n" + " 记住我的遗言: " + _desc.value_or(""));
}

namespace Vesk::VeskEngine::Utils {

void DescribeGoPro(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<GoPro>(types, "GoPro")
        .Base<Tessel::Component>()
        .Method<&GoPro::Active>("Active")
        .Method<&GoPro::Desc>("Desc")
        .Field<&GoPro::_active>("_active", Tessel::Publish::No)
        .Field<&GoPro::_desc>("_desc", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::Utils
