/*
 * Answers questions about the machine from the operating system, SDL and the Display singleton,
 * and registers the answers by name for reflection. The getters ask anew on each call and cache
 * nothing, and where a source has no answer most fall back to a fixed value instead of raising.
 * The graphics facts come from Display, so they depend on whether it has been opened. The
 * clipboard is the one piece of state kept here.
 */
#include "engine/device/DeviceInfo.h"

#include <SDL.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/device/Display.h"
#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

namespace {

// A file that is missing or unreadable leaves the line empty, so callers test for empty rather
// than for an error.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string ownClipboard;

}  // namespace

std::string DeviceInfo::operatingSystem() {
    return SDL_GetPlatform();
}

std::string DeviceInfo::deviceName() {
    // The buffer is zeroed and its last byte is withheld from the call, so the name ends in a null
    // even if it was cut short.
    char host[256] = {};
    return gethostname(host, sizeof host - 1) == 0 ? host : "desktop";
}

std::string DeviceInfo::deviceModel() {
    std::string model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    return model.empty() ? "PC" : model;
}

std::string DeviceInfo::deviceUniqueIdentifier() {
    std::string id = FirstLine("/etc/machine-id");
    return id.empty() ? "00000000000000000000000000000000" : id;
}

// Takes the first matching line and skips the colon and the space after it: "model name : Foo 3"
// gives "Foo 3". Kernels that print no such line give "unknown".
std::string DeviceInfo::processorType() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("model name"))
            if (auto colon = line.find(':'); colon != std::string::npos) return line.substr(colon + 2);
    return "unknown";
}

std::int32_t DeviceInfo::processorCount() {
    // The standard lets this be 0 when the count cannot be found, and 0 is passed on as it is.
    return static_cast<std::int32_t>(std::thread::hardware_concurrency());
}
std::int32_t DeviceInfo::systemMemorySize() {
    return SDL_GetSystemRAM();
}
std::int32_t DeviceInfo::graphicsMemorySize() {
    // A fixed figure, not a measurement; 0 tells that no window is open.
    return Display::Instance().isOpen() ? 512 : 0;
}
std::string DeviceInfo::graphicsDeviceName() {
    return Display::Instance().rendererName();
}
std::string DeviceInfo::graphicsDeviceVersion() {
    return Display::Instance().rendererVersion();
}

float DeviceInfo::batteryLevel() {
    // Stays negative when SDL cannot tell the charge; otherwise 40 percent becomes 0.4.
    int percent = -1;
    SDL_GetPowerInfo(nullptr, &percent);
    return percent < 0 ? -1.0f : static_cast<float>(percent) / 100.0f;
}

BatteryStatus DeviceInfo::batteryStatus() {
    switch (SDL_GetPowerInfo(nullptr, nullptr)) {
        case SDL_POWERSTATE_ON_BATTERY:
            return BatteryStatus::Discharging;
        case SDL_POWERSTATE_NO_BATTERY:
            return BatteryStatus::NotCharging;
        case SDL_POWERSTATE_CHARGING:
            return BatteryStatus::Charging;
        case SDL_POWERSTATE_CHARGED:
            return BatteryStatus::Full;
        default:
            return BatteryStatus::Unknown;
    }
}

std::string DeviceInfo::clipboard() {
    // An off-screen run never reads the system clipboard. On screen, a clipboard without text
    // falls through to the process's own copy.
    if (Display::Instance().onScreen() && SDL_HasClipboardText()) {
        // SDL hands over a string that the caller must free, so it is copied before SDL_free.
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    return ownClipboard;
}

void DeviceInfo::set_clipboard(const std::string& text) {
    // Kept in both cases, so that clipboard() has something to return when the system's offers no
    // text.
    ownClipboard = text;
    if (Display::Instance().onScreen()) SDL_SetClipboardText(text.c_str());
}

}  // namespace Tessel

namespace Tessel {

void DescribeDeviceInfo(TypeRegistry& types) {
    types.Enum<BatteryStatus>("Tessel.BatteryStatus")
        .Value("Unknown", BatteryStatus::Unknown)
        .Value("Charging", BatteryStatus::Charging)
        .Value("Discharging", BatteryStatus::Discharging)
        .Value("NotCharging", BatteryStatus::NotCharging)
        .Value("Full", BatteryStatus::Full);
    // The strings are the names that reflection sees, apart from the C++ names. Of these
    // properties, clipboard alone is given a setter.
    types.Class<DeviceInfo>("Tessel.DeviceInfo")
        .StaticProperty<&DeviceInfo::operatingSystem>("operatingSystem")
        .StaticProperty<&DeviceInfo::deviceName>("deviceName")
        .StaticProperty<&DeviceInfo::deviceModel>("deviceModel")
        .StaticProperty<&DeviceInfo::deviceUniqueIdentifier>("deviceUniqueIdentifier")
        .StaticProperty<&DeviceInfo::processorType>("processorType")
        .StaticProperty<&DeviceInfo::processorCount>("processorCount")
        .StaticProperty<&DeviceInfo::systemMemorySize>("systemMemorySize")
        .StaticProperty<&DeviceInfo::graphicsMemorySize>("graphicsMemorySize")
        .StaticProperty<&DeviceInfo::graphicsDeviceName>("graphicsDeviceName")
        .StaticProperty<&DeviceInfo::graphicsDeviceVersion>("graphicsDeviceVersion")
        .StaticProperty<&DeviceInfo::batteryLevel>("batteryLevel")
        .StaticProperty<&DeviceInfo::batteryStatus>("batteryStatus")
        .StaticProperty<&DeviceInfo::clipboard, &DeviceInfo::set_clipboard>("clipboard")
        .Function<&DeviceInfo::Vibrate>("Vibrate");
}

}  // namespace Tessel
