#pragma once

#include <cstdint>

#include "engine/foundation/Maths.h"

namespace Tessel {

enum class ScreenOrientation : std::int32_t {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

/// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr std::int32_t NeverSleep = -1;
    static constexpr std::int32_t SystemSetting = -2;
};

/// The screen as the interface sees it: the drawable size in pixels (the window's, or the size
/// given for off-screen runs), the safe area, orientation and density. Main thread only.
struct Screen {
    static std::int32_t width();
    static std::int32_t height();
    static void SetResolution(std::int32_t width, std::int32_t height);
    /// The part of the screen free of notches and rounded corners: the whole screen on a desktop
    /// unless one is set.
    static Rect safeArea();
    static void set_safeArea(Rect area);
    /// Landscape when wider than high, unless an orientation has been asked for.
    static ScreenOrientation orientation();
    static void set_orientation(ScreenOrientation orientation);
    /// How long an idle screen stays lit: SleepTimeout::NeverSleep keeps it on while the game
    /// runs; anything else leaves it to the system.
    static std::int32_t sleepTimeout();
    static void set_sleepTimeout(std::int32_t timeout);
    static float dpi() { return 96; }
    static bool fullScreen() { return false; }
};

}  // namespace Tessel
