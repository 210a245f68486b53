#include "launcher/UrlList.h"

#include <nlohmann/json.hpp>

#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "launcher/RemoteConfig.h"
#include "platform/BaseLogger.h"
#include "platform/BaseNativeProxy.h"

namespace Vesk::Plugins::Common {

using Base::BaseLogger;

namespace {

constexpr std::string_view kDefaultVersion = "9.0.0";
constexpr std::string_view kDefaultSegment = "public";

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

}  // namespace

std::shared_ptr<UrlList> UrlList::FromJson(std::string_view json) {
    const auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) throw Tessel::DataError("the URL list is not a JSON object");
    auto list = std::make_shared<UrlList>();
    const std::pair<const char*, std::string*> fields[] = {
        {"baseUrl", &list->baseUrl},
        {"configFileUrl", &list->configFileUrl},
        {"updateUrl", &list->updateUrl},
        {"updatePacakgeUrl", &list->updatePacakgeUrl},
        {"versionCustomContent", &list->versionCustomContent},
        {"gameReleaseVersion", &list->gameReleaseVersion},
        {"useBackup", &list->useBackup},
    };
    for (const auto& [name, field] : fields) {
        auto it = root.find(name);
        if (it == root.end()) continue;
        if (!it->is_string()) throw Tessel::DataError(std::string("the URL list's ") + name + " is not a text");
        *field = it->get<std::string>();
    }
    return list;
}

void UrlList::LoadConfig(const std::string& configContent) {
    if (_isFirstLoadConfig) {
        _updateUrlRaw = updateUrl;
        _updatePacakgeUrlRaw = updatePacakgeUrl;
        _isFirstLoadConfig = false;
    }
    const RemoteConfig config = RemoteConfig::Parse(configContent);
    std::string version = Utils::BaseNativeProxy::CsCallNative<std::string>("getVersionName", {}).value_or("");
    if (version.empty()) version = kDefaultVersion;

    std::string segment;
    if (auto value = config.ValueFor(version)) {
        segment = *value;
    } else {
        segment = kDefaultSegment;
        BaseLogger::Info("config中没有【{0}】版本的记录，使用默认指向：{1}", version, segment);
    }
    // A malformed template leaves its URL and the ones after it as they were.
    try {
        updateUrl = Tessel::Format(_updateUrlRaw, {"{0}", segment});
        updatePacakgeUrl = Tessel::Format(_updatePacakgeUrlRaw, {"{0}", segment});
    } catch (const Tessel::FormatError& e) {
        BaseLogger::Error("由配置更新 Url 失败: {0}", e.what());
    }
}

void UrlList::SetBackupState() {
    const std::size_t bar = useBackup.find('|');
    if (bar == std::string::npos || useBackup.find('|', bar + 1) != std::string::npos || bar == 0) {
        BaseLogger::Warning("设置更新源失败 useBackup={0}", useBackup);
        return;
    }
    const std::string oldPart = useBackup.substr(0, bar);
    const std::string newPart = useBackup.substr(bar + 1);
    for (std::string* url : {&baseUrl, &configFileUrl, &updateUrl, &updatePacakgeUrl})
        ReplaceAll(*url, oldPart, newPart);
}

void DescribeUrlList(Tessel::TypeRegistry& types) {
    types.Class<UrlList>("Vesk.Plugins.Common.UrlList")
        .Constructor<>()
        .Method<&UrlList::LoadConfig>("LoadConfig")
        .Method<&UrlList::SetBackupState>("SetBackupState")
        .Field<&UrlList::baseUrl>("baseUrl")
        .Field<&UrlList::configFileUrl>("configFileUrl")
        .Field<&UrlList::updateUrl>("updateUrl")
        .Field<&UrlList::updatePacakgeUrl>("updatePacakgeUrl")
        .Field<&UrlList::versionCustomContent>("versionCustomContent")
        .Field<&UrlList::gameReleaseVersion>("gameReleaseVersion")
        .Field<&UrlList::useBackup>("useBackup");
}

}  // namespace Vesk::Plugins::Common
