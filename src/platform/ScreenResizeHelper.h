#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/TypeRegistry.h"

namespace Vesk::Plugins::Utils {

/// The one keeper of the screen's size for the interface: whether the 1280 x 720 design fits the
/// screen's width or its height, the sizes that follow, and callbacks told when the size changes
/// (rotation, split screen). Class-wide only; main thread only. Before Init both sizes are 0 and
/// the derived sizes divide by 0 in floating point.
class ScreenResizeHelper {
public:
    using OnScreenResize = Tessel::Delegate<void()>;

    /// Stores the screen's size now and forgets every callback.
    static void Init();
    /// Once a frame: when the screen's size differs from the stored one, stores it and runs every
    /// callback once per entry in order. A callback that raises ends the pass; its error reaches
    /// the caller and the new size stays stored.
    static void Update();

    /// Appends; a callback already in the list is logged as a duplicate and appended all the same.
    static void AddCallback(OnScreenResize osr);
    /// Takes away the last entry equal to the callback.
    static void RemoveCallback(const OnScreenResize& osr);
    static void RemoveAllCallback();
    /// Builds the list again from its entries, in their order.
    static void ClearupCallback();
    static std::size_t callbackCount() { return _onScreenResize.size(); }

    static std::int32_t width() { return _width; }
    static std::int32_t height() { return _height; }
    /// The screen is at most as wide as 16:9, so the interface fits its width.
    static bool isFitWidth();
    /// The interface's size in design units.
    static void ScreenSize(float& width, float& height);
    /// The side of a square background that covers the screen in design units in either
    /// orientation, whole, plus 2.
    static void BGSizeDelta(float& width, float& height);

    static constexpr std::int32_t GameResolutionWidth = 1280, GameResolutionHeight = 720;

private:
    static inline std::int32_t _width = 0, _height = 0;
    static inline std::vector<OnScreenResize> _onScreenResize;
};

void DescribeScreenResizeHelper(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Utils
