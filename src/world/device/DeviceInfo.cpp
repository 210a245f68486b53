/*
 * Fills a set of static device fields and applies screen settings. Registering the types with
 * scripts already reads the fixed device facts; Init later adds the screen size, processor count,
 * network name and address. DevProperty asks the application layer by method name, gets text back
 * and parses it strictly, and its answers overwrite the Wi-Fi fields and the network name, so the
 * last writer wins. DevBaseConfig uses the same queries to choose the screen orientation. Failures
 * in Init, the address lookup and the parsed queries are caught and logged where they occur, so
 * those fields keep earlier or default values.
 */
#include "world/device/DeviceInfo.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <exception>
#include <stdexcept>

#include "base/VLogger.h"
#include "engine/animation/SpringBone.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/Screen.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "platform/ApmSystem.h"
#include "platform/BaseNativeProxy.h"

namespace Vesk::VeskEngine::Game {

using Base::VLogger;

namespace {

/// The whole text as a decimal integer; raises otherwise.
std::int32_t ParseInt(const std::string& text) {
    // std::from_chars skips no blanks and takes no plus sign, so " 5" and "+5" raise while "-3" is
    // accepted.
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Three kinds of bad text end here: no digits at all, a number outside 32 bits, and trailing
    // characters. "12x" parses as 12 but leaves `end` on the x, short of the text's end.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw std::invalid_argument("not an integer: \"" + text + "\"");
    return value;
}

std::string Ask(const std::string& method, const std::string& args) {
    return Plugins::Utils::BaseNativeProxy::CommonCallNative(method, args);
}

}  // namespace

void DeviceInfo::ReadDeviceFacts() {
    // The initialiser of a function-local static runs once, whichever caller comes first: type
    // registration or Init. Were it to run again after Init, it would overwrite the processor text
    // that carries the count. If it throws, the static stays uninitialised and the next call tries
    // again.
    static const bool once = [] {
        device_id = Tessel::DeviceInfo::deviceUniqueIdentifier();
        os = Tessel::DeviceInfo::operatingSystem();
        device = Tessel::DeviceInfo::deviceModel();
        device_name = Tessel::DeviceInfo::deviceName();
        device_type = Tessel::DeviceInfo::deviceType();
        processInfo = Tessel::DeviceInfo::processorType();  // until Init adds the count
        return true;
    }();
    (void)once;
}

void DeviceInfo::Init() {
    // One try block covers all the steps, so a throw skips those after it: if the screen text
    // fails, the processor, network and address fields keep what they had.
    try {
        ReadDeviceFacts();
        // Width first, for example "1920*1080".
        screen = Tessel::Format("{0}*{1}", {Tessel::Screen::width(), Tessel::Screen::height()});
        processInfo = Tessel::Format("{0}(COUNT:{1})",
                                     {Tessel::DeviceInfo::processorType(), Tessel::DeviceInfo::processorCount()});
        // GetNetWorkType returns the name without storing it; this assignment replaces the "WIFI"
        // default. A later SetNetWorkType overwrites it with a name from its own table.
        nm = GetNetWorkType();
        // Called for its side effect of filling `ip`; the returned copy is not needed.
        GetIPAddress();
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("Create DeviceInfo Error ({0})", {e.what()}));
    }
}

std::string DeviceInfo::GetNetWorkType() {
    return Plugins::Utils::ApmSystem::GetNetWorkType();
}

void DeviceInfo::SetNetWorkType(std::int32_t code) {
    static const char* const names[] = {"未知", "未连接", "OTHER", "WIFI", "2G", "3G", "4G"};
    // The range test guards the table index. Code 3 gives "WIFI" and 6 gives "4G", while 7 gives
    // "移动网络:7" and -1 gives "移动网络:-1".
    nm = code >= 0 && code <= 6 ? names[code] : "移动网络:" + std::to_string(code);
}

std::string DeviceInfo::GetIPAddress() {
    // A non-empty `ip` serves as the cache. A failed lookup leaves it empty and so is not
    // remembered: the next call tries again.
    if (!ip.empty()) return ip;
    try {
        std::array<char, 256> host{};
        // The size passed is one less than the buffer's, so the last byte stays zero and a host
        // name cut to fit is still terminated.
        if (gethostname(host.data(), host.size() - 1) != 0 || host[0] == '\0') {
            ip = "";
            return ip;
        }
        // Accepts IPv4 and IPv6 alike, limited to families for which the device has an address
        // configured. The first entry of the resulting list is the one used.
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        // `ip` is still empty at this point, so a host name that does not resolve yields an empty
        // string.
        if (getaddrinfo(host.data(), nullptr, &hints, &found) != 0 || !found) return ip;
        std::array<char, NI_MAXHOST> text{};
        // NI_NUMERICHOST asks for the address in digits instead of a reverse name lookup. On
        // failure `ip` stays empty, and the list is freed below either way.
        if (getnameinfo(found->ai_addr, found->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) == 0)
            ip = text.data();
        freeaddrinfo(found);
    } catch (const std::exception& e) {
        ip = "";
        VLogger::Error(Tessel::Format("GetIPAddress error={0}", {e.what()}));
    }
    return ip;
}

float DeviceInfo::GetBattery() {
    // The level is a fraction, so 0.5 becomes 50 percent. A negative level means unknown and gives
    // the `Battery` field instead, 100 unless a script has changed it.
    const float level = Tessel::DeviceInfo::batteryLevel();
    return level < 0 ? Battery : level * 100;
}

bool DeviceInfo::IsBatteryCharge() {
    return Tessel::DeviceInfo::batteryStatus() == Tessel::BatteryStatus::Charging;
}

bool DevProperty::IsOpenRotationSetting() {
    // The answer must match exactly: "True", "1" or an empty text count as rotation being off.
    return Ask("UtilsManager.getRotationSetting", "") == "true";
}

void DevProperty::UpdateDeviceInfo() {
    // A malformed answer keeps the fields it did not reach and is logged; the boot goes on.
    try {
        // For "home:72:4" the name is "home", the speed 72 and the strength 4. Fields are stored
        // one by one, so "home:72:x" updates the name and speed, then raises and leaves the
        // strength as it was.
        const std::string wifi = Ask("UtilsManager.getWifiInfo", "");
        const auto first = wifi.find(':');
        const auto second = first == std::string::npos ? std::string::npos : wifi.find(':', first + 1);
        if (second == std::string::npos) throw std::invalid_argument("Wi-Fi info is not name:speed:strength");
        DeviceInfo::WifiName = wifi.substr(0, first);
        DeviceInfo::WifiSpeed = ParseInt(wifi.substr(first + 1, second - first - 1));
        DeviceInfo::WifiStrength = ParseInt(wifi.substr(second + 1));
    } catch (const std::exception& e) {
        VLogger::Warning(Tessel::Format("UpdateDeviceInfo wifi ({0})", {e.what()}));
    }
    // A try block of its own, so that a bad Wi-Fi answer does not stop the network name from being
    // refreshed.
    try {
        DeviceInfo::SetNetWorkType(ParseInt(Ask("UtilsManager.getNetworkStatus", "")));
    } catch (const std::exception& e) {
        VLogger::Warning(Tessel::Format("UpdateDeviceInfo network ({0})", {e.what()}));
    }
}

std::int32_t DevProperty::RestartGame(std::int64_t delayTime) {
    try {
        // The argument is wrapped as a one-element array: a delay of 500 is sent as "[500]".
        return ParseInt(Ask("UtilsManager.restartGame", "[" + std::to_string(delayTime) + "]"));
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("RestartGame Error ({0})", {e.what()}));
        return -1;
    }
}

void DevBaseConfig::SetScreenNeverSleep() {
    Tessel::Screen::set_sleepTimeout(Tessel::SleepTimeout::NeverSleep);
}

void DevBaseConfig::SetScreenRotationFunc(ScreenRotationFunc func) {
    _extrasScreenRotationFunc = std::move(func);
    // A new handler is told the current setting at once. Its result is ignored here, so the
    // default orientation is not applied even when it returns false. An empty function removes the
    // handler.
    if (_extrasScreenRotationFunc) _extrasScreenRotationFunc(DevProperty::IsOpenRotationSetting());
}

void DevBaseConfig::ApplyScreenRotationSetting() {
    const bool canRotate = DevProperty::IsOpenRotationSetting();
    // A handler that returns true has dealt with the change itself. Without a handler, or when it
    // returns false, the default below applies.
    const bool handled = _extrasScreenRotationFunc && _extrasScreenRotationFunc(canRotate);
    if (!handled) ApplyScreenRotationSettingState(canRotate);
}

void DevBaseConfig::ApplyScreenRotationSettingState(bool canRotate) {
    autorotateToPortrait = false;
    autorotateToPortraitUpsideDown = false;
    if (canRotate) {
        autorotateToLandscapeLeft = true;
        autorotateToLandscapeRight = true;
        Tessel::Screen::set_orientation(Tessel::ScreenOrientation::AutoRotation);
        return;
    }
    // The current side must be read before the orientation is set. Anything but LandscapeRight,
    // portrait included, is turned to LandscapeLeft.
    const bool right = Tessel::Screen::orientation() == Tessel::ScreenOrientation::LandscapeRight;
    Tessel::Screen::set_orientation(right ? Tessel::ScreenOrientation::LandscapeRight
                                          : Tessel::ScreenOrientation::LandscapeLeft);
    autorotateToLandscapeLeft = false;
    autorotateToLandscapeRight = false;
}

void DevBaseConfig::SetSwayBoneState(bool state) {
    Tessel::SpringBone::globalEnabled = state;
}

bool DevBaseConfig::fullScreen() {
    return _fullScreen;
}

void DevBaseConfig::set_fullScreen(bool fullScreen) {
    _fullScreen = fullScreen;
}

void DevBaseConfig::SetResolution(std::int32_t width, std::int32_t height) {
    // Passes the stored flag back in, so a resize without a full-screen argument leaves that flag
    // unchanged.
    SetResolution(width, height, _fullScreen);
}

void DevBaseConfig::SetResolution(std::int32_t width, std::int32_t height, bool fullscreen) {
    _fullScreen = fullscreen;
    Tessel::Screen::SetResolution(width, height);
}

void DescribeDeviceInfo(Tessel::TypeRegistry& types) {
    // Read during registration, so that scripts find the identifiers even before Init has run.
    DeviceInfo::ReadDeviceFacts();
    types.Class<DeviceInfo>("Vesk.VeskEngine.Game.DeviceInfo")
        .StaticField<&DeviceInfo::device_id>("device_id")
        .StaticField<&DeviceInfo::os>("os")
        .StaticField<&DeviceInfo::os_version>("os_version")
        .StaticField<&DeviceInfo::device>("device")
        .StaticField<&DeviceInfo::device_name>("device_name")
        .StaticField<&DeviceInfo::device_type>("device_type")
        .StaticField<&DeviceInfo::screen>("screen")
        .StaticField<&DeviceInfo::mno>("mno")
        .StaticField<&DeviceInfo::nm>("nm")
        .StaticField<&DeviceInfo::ip>("ip")
        .StaticField<&DeviceInfo::processInfo>("processInfo")
        .StaticField<&DeviceInfo::Battery>("Battery")
        .StaticField<&DeviceInfo::WifiName>("WifiName")
        .StaticField<&DeviceInfo::WifiStrength>("WifiStrength")
        .StaticField<&DeviceInfo::WifiSpeed>("WifiSpeed")
        .Function<&DeviceInfo::Init>("Init")
        .Function<&DeviceInfo::GetNetWorkType>("GetNetWorkType")
        .Function<&DeviceInfo::SetNetWorkType>("SetNetWorkType")
        .Function<&DeviceInfo::GetIPAddress>("GetIPAddress")
        .Function<&DeviceInfo::GetBattery>("GetBattery")
        .Function<&DeviceInfo::IsBatteryCharge>("IsBatteryCharge");
    using Set2 = void (*)(std::int32_t, std::int32_t);
    using Set3 = void (*)(std::int32_t, std::int32_t, bool);
    // SetResolution is overloaded, so its bare name cannot serve as a template argument; the casts
    // to Set2 and Set3 pick one overload each, and both are registered under the same name.
    types.Class<DevBaseConfig>("Vesk.VeskEngine.Game.DevBaseConfig")
        .Function<&DevBaseConfig::SetScreenNeverSleep>("SetScreenNeverSleep")
        .Function<&DevBaseConfig::SetScreenRotationFunc>("SetScreenRotationFunc")
        .Function<&DevBaseConfig::ApplyScreenRotationSetting>("ApplyScreenRotationSetting")
        .Function<&DevBaseConfig::ApplyScreenRotationSettingState>("ApplyScreenRotationSettingState")
        .Function<&DevBaseConfig::SetSwayBoneState>("SetSwayBoneState")
        .Function<&DevBaseConfig::GetIsDowningApk>("GetIsDowningApk")
        .Function<&DevBaseConfig::SetIsDowningApk>("SetIsDowningApk")
        .StaticProperty<&DevBaseConfig::fullScreen, &DevBaseConfig::set_fullScreen>("fullScreen")
        .Function<static_cast<Set2>(&DevBaseConfig::SetResolution)>("SetResolution")
        .Function<static_cast<Set3>(&DevBaseConfig::SetResolution)>("SetResolution");
}

}  // namespace Vesk::VeskEngine::Game
