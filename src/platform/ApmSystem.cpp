#include "platform/ApmSystem.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/foundation/Error.h"
#include "engine/foundation/Settings.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"
#include "platform/BaseLogger.h"
#include "platform/BaseNativeProxy.h"
#include "platform/SimpleDownloader.h"

namespace Vesk::Plugins::Utils {

using Base::BaseLogger;

namespace {

std::string Ask(const Tessel::Delegate<std::string()>& fact) {
    return fact ? fact() : std::string();
}

/// A decimal 32-bit integer, blanks around it allowed; raises ArgumentError otherwise.
std::int32_t ReadInt32(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) throw Tessel::ArgumentError("\"" + text + "\" is not a number");
    if (text[begin] == '+') ++begin;
    std::int32_t value = 0;
    const char* last = text.data() + end + 1;
    auto [stop, error] = std::from_chars(text.data() + begin, last, value);
    if (error == std::errc::result_out_of_range)
        throw Tessel::ArgumentError("\"" + text + "\" is out of the range of a 32-bit integer");
    if (error != std::errc() || stop != last) throw Tessel::ArgumentError("\"" + text + "\" is not a number");
    return value;
}

}  // namespace

std::string ApmSystem::URL() {
    return Tessel::Settings::Instance().GetString("monitoringUrl");
}

void ApmSystem::Send(std::int32_t code, const std::string& code_msg) {
    Send(0, "0", code, code_msg);
}

void ApmSystem::Send(std::int32_t server_id, const std::string& uid, std::int32_t code, const std::string& code_msg) {
    Tessel::WebForm form;
    form.AddField("server_id", server_id);
    form.AddField("uid", uid);
    form.AddField("log_time", GetLogTime());
    form.AddField("code", code);
    form.AddField("code_msg", code_msg);
    form.AddField("did", Ask(deviceFacts.deviceUniqueIdentifier));
    form.AddField("device", GetDevice());
    form.AddField("device_name", Ask(deviceFacts.deviceModel));
    form.AddField("game_version", gameVersion);
    form.AddField("os", Ask(deviceFacts.operatingSystem));
    form.AddField("os_version", GetOSVersion());
    form.AddField("Mno", GetMno());
    form.AddField("Nm", GetNetWorkType());
    BaseHttpRequest::Post(URL(), form);
}

std::string ApmSystem::GetNetWorkType() {
    if (!deviceFacts.internetReachability) return "NONE";
    switch (deviceFacts.internetReachability()) {
        case NetworkReachability::ViaLocalAreaNetwork:
            return "WIFI";
        case NetworkReachability::ViaCarrierDataNetwork:
            return "3G";
        default:
            return "NONE";
    }
}

std::string ApmSystem::GetRespHeaderInfo(const std::shared_ptr<Tessel::WebRequest>& request) {
    if (!request) return "";
    try {
        std::string info;
        for (const auto& [name, value] : request->responseHeaders()) info += name + ":" + value + ", ";
        return info;
    } catch (const std::exception& e) {
        const Tessel::FormatArg args[] = {std::string(e.what())};
        return BaseLogger::LoggerStringFormat("[ApmSystem] Headers op error ({0})", args);
    }
}

void ApmSystem::RelayNativeReport(const std::string& str) {
    try {
        std::vector<std::string> pieces;
        for (std::size_t start = 0;;) {
            const std::size_t caret = str.find('^', start);
            pieces.push_back(str.substr(start, caret - start));
            if (caret == std::string::npos) break;
            start = caret + 1;
        }
        if (pieces.size() < 4)
            throw Tessel::ArgumentError("4 pieces are needed, the text has " + std::to_string(pieces.size()));
        const std::int32_t serverId = ReadInt32(pieces[0]);
        const std::int32_t code = ReadInt32(pieces[2]);
        Send(serverId, pieces[1], code, pieces[3]);
    } catch (const std::exception& e) {
        BaseLogger::Warning("BaseNativeProxy调用ApmSystem失败 str({0}) error({1})", str, e.what());
    }
}

std::int32_t ApmSystem::GetLogTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::int32_t>(std::llround(std::chrono::duration<double>(now).count()));
}

std::string ApmSystem::GetOSVersion() {
    return BaseNativeProxy::CsCallNative<std::string>("getOSVersion", {}).value_or("");
}

std::string ApmSystem::GetMno() {
    return BaseNativeProxy::CsCallNative<std::string>("getMno", {}).value_or("");
}

void DescribeApmSystem(Tessel::TypeRegistry& types) {
    types.Enum<NetworkReachability>("Vesk.Plugins.Utils.NetworkReachability")
        .Value("NotReachable", NetworkReachability::NotReachable)
        .Value("ViaCarrierDataNetwork", NetworkReachability::ViaCarrierDataNetwork)
        .Value("ViaLocalAreaNetwork", NetworkReachability::ViaLocalAreaNetwork);
    types.Class<ApmSystem>("Vesk.Plugins.Utils.ApmSystem")
        .StaticField<&ApmSystem::gameVersion>("gameVersion")
        .Function<[](std::int32_t code, const std::string& msg) { ApmSystem::Send(code, msg); }>("Send")
        .Function<[](std::int32_t serverId, const std::string& uid, std::int32_t code, const std::string& msg) {
            ApmSystem::Send(serverId, uid, code, msg);
        }>("Send")
        .Function<&ApmSystem::GetNetWorkType>("GetNetWorkType")
        .Function<&ApmSystem::GetRespHeaderInfo>("GetRespHeaderInfo");
    using L = LogRespondData;
    types.Class<LogRespondData>("Vesk.Plugins.Utils.LogRespondData")
        .Constant<&L::RES_DOWNLOAD_FAILED>("RES_DOWNLOAD_FAILED")
        .Constant<&L::RES_WRITE_FAILED>("RES_WRITE_FAILED")
        .Constant<&L::RES_MD5CHECK_FAILED>("RES_MD5CHECK_FAILED")
        .Constant<&L::RES_VERSION_ERROR>("RES_VERSION_ERROR")
        .Constant<&L::DLL_LOAD_FAILED>("DLL_LOAD_FAILED")
        .Constant<&L::CDN_SWITCH_TO_BACKUP>("CDN_SWITCH_TO_BACKUP");
}

}  // namespace Vesk::Plugins::Utils
