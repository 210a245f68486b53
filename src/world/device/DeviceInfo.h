#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/Delegate.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// What the game knows of the device, for scripts to read: identifiers, screen, network, address
/// and battery. Init fills the screen, processor, network and address; the rest is filled by its
/// defaults, by DevProperty and by the bridge's network notices. Main thread only.
struct DeviceInfo {
    static inline std::string device_id;
    static inline std::string os;
    static inline std::string os_version = "Android";
    static inline std::string device;
    static inline std::string device_name;
    static inline std::string device_type;
    static inline std::string screen;
    static inline std::string mno = "中国移动";
    static inline std::string nm = "WIFI";
    static inline std::string ip;
    static inline std::string processInfo;
    /// Percent, used while the device cannot tell its level.
    static inline float Battery = 100;
    static inline std::string WifiName = "unknown";
    static inline std::int32_t WifiStrength = 0;
    static inline std::int32_t WifiSpeed = 0;

    /// Reads the device's own facts into the fields that describe it; done once, at first use.
    static void ReadDeviceFacts();
    static void Init();
    /// "WIFI" over a local area network, "3G" over the carrier's, else "NONE".
    static std::string GetNetWorkType();
    /// The application layer's network code: 0 unknown, 1 none, 2 other, 3 Wi-Fi, 4 to 6 the
    /// carrier generations; any other code is named with its number.
    static void SetNetWorkType(std::int32_t code);
    /// The first address of this device's host name, looked up once.
    static std::string GetIPAddress();
    static float GetBattery();
    static bool IsBatteryCharge();
};

/// Queries to the application layer about the device. Native only.
struct DevProperty {
    static bool IsOpenRotationSetting();
    /// Wi-Fi name, speed and strength ("name:speed:strength"), then the network status code.
    static void UpdateDeviceInfo();
    /// Asks the layer to restart the game after `delayTime` milliseconds; its answer, or -1.
    static std::int32_t RestartGame(std::int64_t delayTime);
};

/// Device settings: screen sleep, orientation, resolution, spring bones and the flag of a running
/// application package download, which holds the boot. Main thread only.
struct DevBaseConfig {
    using ScreenRotationFunc = Tessel::Delegate<bool(bool)>;

    static void SetScreenNeverSleep();
    static void SetScreenRotationFunc(ScreenRotationFunc func);
    static void ApplyScreenRotationSetting();
    /// Landscape only: both landscape sides with `canRotate`, else the side the device is held on.
    static void ApplyScreenRotationSettingState(bool canRotate);
    static void SetSwayBoneState(bool state);
    static bool GetIsDowningApk() { return _isDownloadingApk; }
    static void SetIsDowningApk(bool isDowning) { _isDownloadingApk = isDowning; }
    static bool fullScreen();
    static void set_fullScreen(bool fullScreen);
    static void SetResolution(std::int32_t width, std::int32_t height);
    static void SetResolution(std::int32_t width, std::int32_t height, bool fullscreen);

    // Which orientations the screen may turn to by itself.
    static inline bool autorotateToPortrait = true;
    static inline bool autorotateToPortraitUpsideDown = true;
    static inline bool autorotateToLandscapeLeft = true;
    static inline bool autorotateToLandscapeRight = true;

    static inline ScreenRotationFunc _extrasScreenRotationFunc;
    static inline bool _isDownloadingApk = false;

private:
    static inline bool _fullScreen = false;
};

void DescribeDeviceInfo(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
