/*
 * Answers for the screen from two sources: the size comes from Display on each call, while safe
 * area, orientation and sleep timeout are kept in variables shared by the whole process.
 * DescribeScreen publishes these accessors in the type registry.
 */
#include "engine/device/Screen.h"

#include <optional>

#include "engine/device/Display.h"
#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

namespace {
// Empty means nothing was set, and the value is then worked out from the current size.
std::optional<Rect> safeAreaSet;
std::optional<ScreenOrientation> orientationSet;
std::int32_t sleepTimeoutSet = SleepTimeout::SystemSetting;
}  // namespace

std::int32_t Screen::width() {
    return Display::Instance().width();
}
std::int32_t Screen::height() {
    return Display::Instance().height();
}
void Screen::SetResolution(std::int32_t width, std::int32_t height) {
    Display::Instance().SetSize(width, height);
}

Rect Screen::safeArea() {
    // The default follows every change of size; an area once set stays as it is.
    return safeAreaSet ? *safeAreaSet : Rect(0, 0, static_cast<float>(width()), static_cast<float>(height()));
}
void Screen::set_safeArea(Rect area) {
    safeAreaSet = area;
}

ScreenOrientation Screen::orientation() {
    // AutoRotation counts as no fixed choice, so the size decides: 720 by 1280 is Portrait, and a
    // square is LandscapeLeft.
    if (orientationSet && *orientationSet != ScreenOrientation::AutoRotation) return *orientationSet;
    return width() >= height() ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}
void Screen::set_orientation(ScreenOrientation orientation) {
    orientationSet = orientation;
}

std::int32_t Screen::sleepTimeout() {
    return sleepTimeoutSet;
}
void Screen::set_sleepTimeout(std::int32_t timeout) {
    sleepTimeoutSet = timeout;
    // A number of seconds is kept for sleepTimeout() to return, but acts like SystemSetting here:
    // sleep is allowed.
    Display::Instance().AllowScreenSleep(timeout != SleepTimeout::NeverSleep);
}

}  // namespace Tessel

namespace Tessel {

void DescribeScreen(TypeRegistry& types) {
    types.Enum<ScreenOrientation>("Tessel.ScreenOrientation")
        .Value("Portrait", ScreenOrientation::Portrait)
        .Value("PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown)
        .Value("LandscapeLeft", ScreenOrientation::LandscapeLeft)
        .Value("LandscapeRight", ScreenOrientation::LandscapeRight)
        .Value("AutoRotation", ScreenOrientation::AutoRotation);
    types.Class<Screen>("Tessel.Screen")
        .StaticProperty<&Screen::width>("width")
        .StaticProperty<&Screen::height>("height")
        .Function<&Screen::SetResolution>("SetResolution")
        .StaticProperty<&Screen::safeArea, &Screen::set_safeArea>("safeArea")
        .StaticProperty<&Screen::orientation, &Screen::set_orientation>("orientation")
        .StaticProperty<&Screen::sleepTimeout, &Screen::set_sleepTimeout>("sleepTimeout")
        .StaticProperty<&Screen::dpi>("dpi")
        .StaticProperty<&Screen::fullScreen>("fullScreen");
}

}  // namespace Tessel
