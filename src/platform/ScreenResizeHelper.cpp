#include "platform/ScreenResizeHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/device/Screen.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Console.h"

namespace Vesk::Plugins::Utils {

void ScreenResizeHelper::Init() {
    _width = Tessel::Screen::width();
    _height = Tessel::Screen::height();
    _onScreenResize.clear();
}

void ScreenResizeHelper::Update() {
    const std::int32_t w = Tessel::Screen::width(), h = Tessel::Screen::height();
    if (w == _width && h == _height) return;
    _width = w;
    _height = h;
    const auto callbacks = _onScreenResize;
    for (const auto& callback : callbacks) callback();
}

void ScreenResizeHelper::AddCallback(OnScreenResize osr) {
    // A null entry would raise at every resize and stop the callbacks after it.
    if (!osr) return;
    for (const auto& existing : _onScreenResize)
        if (existing == osr)
            Tessel::Console::Instance().Log(
                Tessel::LogKind::Warning,
                Tessel::Format("ScreenResizeHelper AddCallback duplicate ({0})", {osr.Describe()}));
    _onScreenResize.push_back(std::move(osr));
}

void ScreenResizeHelper::RemoveCallback(const OnScreenResize& osr) {
    auto it = std::find(_onScreenResize.rbegin(), _onScreenResize.rend(), osr);
    if (it != _onScreenResize.rend()) _onScreenResize.erase(std::next(it).base());
}

void ScreenResizeHelper::RemoveAllCallback() {
    _onScreenResize.clear();
}

void ScreenResizeHelper::ClearupCallback() {
    // Kept as it is: every entry is a resize callback, and a callback whose target has gone raises
    // when called, which its owner avoids by removing it when it goes away.
    std::vector<OnScreenResize> rebuilt;
    for (const auto& callback : _onScreenResize)
        if (callback) rebuilt.push_back(callback);
    _onScreenResize = std::move(rebuilt);
}

bool ScreenResizeHelper::isFitWidth() {
    return static_cast<float>(_width) / static_cast<float>(_height) <=
           static_cast<float>(GameResolutionWidth) / static_cast<float>(GameResolutionHeight);
}

void ScreenResizeHelper::ScreenSize(float& width, float& height) {
    const auto w = static_cast<float>(_width), h = static_cast<float>(_height);
    if (isFitWidth()) {
        width = static_cast<float>(GameResolutionWidth);
        height = h / w * static_cast<float>(GameResolutionWidth);
    } else {
        width = w / h * static_cast<float>(GameResolutionHeight);
        height = static_cast<float>(GameResolutionHeight);
    }
}

void ScreenResizeHelper::BGSizeDelta(float& width, float& height) {
    const auto w = static_cast<float>(_width), h = static_cast<float>(_height);
    const float longest = std::max(w, h);
    const float side = isFitWidth() ? static_cast<float>(GameResolutionWidth) / w * longest
                                    : static_cast<float>(GameResolutionHeight) / h * longest;
    width = height = std::trunc(side) + 2;
}

void DescribeScreenResizeHelper(Tessel::TypeRegistry& types) {
    using S = ScreenResizeHelper;
    types.Class<S>("Vesk.Plugins.Utils.ScreenResizeHelper")
        .Function<&S::Init>("Init")
        .Function<&S::Update>("Update")
        .Function<&S::AddCallback>("AddCallback")
        .Function<&S::RemoveCallback>("RemoveCallback")
        .Function<&S::RemoveAllCallback>("RemoveAllCallback")
        .Function<&S::ClearupCallback>("ClearupCallback")
        .StaticProperty<&S::width>("width")
        .StaticProperty<&S::height>("height")
        .StaticProperty<&S::isFitWidth>("isFitWidth")
        .Function<&S::ScreenSize>("ScreenSize")
        .Function<&S::BGSizeDelta>("BGSizeDelta");
}

}  // namespace Vesk::Plugins::Utils
