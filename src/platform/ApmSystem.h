#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"

namespace Tessel {
class TypeRegistry;
class WebRequest;
}  // namespace Tessel

namespace Vesk::Plugins::Utils {

/// How the device reaches the internet.
enum class NetworkReachability : std::uint8_t { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

/// Reports failures of downloads, file writes and digest checks to the monitoring service: one
/// URL-encoded form per report, posted without waiting for an answer; an undeliverable report is
/// lost. The endpoint is the setting "monitoringUrl". Main thread only.
class ApmSystem {
public:
    /// Where a report's facts about the device come from; the player fills them from the device
    /// layer. A fact nobody supplies is reported as "" ("NONE" for the network). The system
    /// version and the network operator are asked of the activity through the bridge.
    struct DeviceFacts {
        Tessel::Delegate<std::string()> deviceUniqueIdentifier, deviceModel, operatingSystem;
        Tessel::Delegate<NetworkReachability()> internetReachability;
    };
    static inline DeviceFacts deviceFacts;

    /// Sent with every report; the main object sets it once the version is known.
    static inline std::string gameVersion = "<unknown>";

    /// The monitoring endpoint: "monitoringUrl" of the settings.
    static std::string URL();

    /// A report with server id 0 and user "0".
    static void Send(std::int32_t code, const std::string& code_msg);
    /// Builds the report and posts it; returns at once.
    static void Send(std::int32_t server_id, const std::string& uid, std::int32_t code, const std::string& code_msg);

    /// "WIFI" over a local area network, "3G" over the carrier's network, else "NONE".
    static std::string GetNetWorkType();
    /// "name:value, " for each response header, in the request's order; "" for none or null.
    static std::string GetRespHeaderInfo(const std::shared_ptr<Tessel::WebRequest>& request);

    /// A report relayed from the device's application layer (the bridge's message CallApmSystem) as
    /// "serverId^userId^code^message"; further pieces are dropped. A text that does not read is logged at warning level
    /// and sends nothing.
    static void RelayNativeReport(const std::string& str);

private:
    static std::int32_t GetLogTime();
    static std::string GetDevice() { return "android"; }
    static std::string GetOSVersion();
    static std::string GetMno();
};

/// The report codes, and the callbacks through which the updaters report without knowing the sender.
class LogRespondData {
public:
    using SimLogRespond = Tessel::Delegate<void(std::int32_t, const std::string&)>;
    using LogRespond = Tessel::Delegate<void(std::int32_t, std::int64_t, std::int32_t, const std::string&)>;

    static constexpr std::int32_t RES_DOWNLOAD_FAILED = 1001;
    static constexpr std::int32_t RES_WRITE_FAILED = 1002;
    static constexpr std::int32_t RES_MD5CHECK_FAILED = 1003;
    static constexpr std::int32_t RES_VERSION_ERROR = 1004;
    static constexpr std::int32_t DLL_LOAD_FAILED = 1005;
    static constexpr std::int32_t CDN_SWITCH_TO_BACKUP = 1016;
};

void DescribeApmSystem(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Utils
