#pragma once

#include <cstdint>
#include <string>

namespace Tessel {

enum class BatteryStatus : std::int32_t { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };

/// Facts about the device and the few services of the platform: the clipboard and the battery.
/// A desktop reports its own values; the graphics facts are known once the display is open.
/// Main thread only.
struct DeviceInfo {
    static std::string operatingSystem();
    static std::string deviceName();
    static std::string deviceModel();
    static std::string deviceUniqueIdentifier();
    /// The kind of device by its name: "Handheld", "Console", "Desktop" or "Unknown". This engine
    /// runs on desktops.
    static std::string deviceType() { return "Desktop"; }
    static std::string processorType();
    static std::int32_t processorCount();
    /// Megabytes.
    static std::int32_t systemMemorySize();
    static std::int32_t graphicsMemorySize();
    static std::string graphicsDeviceName();
    static std::string graphicsDeviceVersion();

    /// 0..1, or -1 when unknown.
    static float batteryLevel();
    static BatteryStatus batteryStatus();

    /// The system clipboard when the display is open, else one of the process's own.
    static std::string clipboard();
    static void set_clipboard(const std::string& text);

    /// Makes the device vibrate once, where it can.
    static void Vibrate() {}
};

}  // namespace Tessel
