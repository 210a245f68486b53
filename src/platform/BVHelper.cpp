#include "platform/BVHelper.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"
#include "platform/BaseLogger.h"
#include "platform/SimpleLoader.h"

namespace Vesk::Plugins::Common {

using Base::BaseLogger;
using Utils::SimpleLoader;

namespace {

/// The type name of what a loader handed over, for the error line.
std::string TypeNameOf(const SimpleLoader::LoadedObject& obj) {
    if (const auto* object = std::get_if<Tessel::Ref<Tessel::Object>>(&obj); object && *object)
        return (*object)->GetClass().fullName();
    return "null";
}

}  // namespace

std::string BVHelper::GetBVPath(std::string_view path) {
    return GetBVPath(path, brookvaleName);
}

std::string BVHelper::GetBVPath(std::string_view path, std::string_view name) {
    std::string full(BROOKVALE_PREFIX);
    full += name;
    full += '/';
    full += path;
    return full;
}

std::string BVHelper::GetBVMapPath(std::string_view path) {
    return GetBVMapPath(path, brookvaleMapContent);
}

std::string BVHelper::GetBVMapPath(std::string_view path, std::string_view mapContent) {
    return NeedBVMap(mapContent) ? GetBVPath(path, mapContent) : std::string(path);
}

bool BVHelper::NeedBVMap() {
    return NeedBVMap(brookvaleMapContent);
}

bool BVHelper::NeedBVMap(std::string_view mapContent) {
    return mapContent != DEFAULT_BROOKVALEMAPCONTENT;
}

std::string BVHelper::I18NGetContent(const std::optional<std::string>& key) {
    if (!key) return {};
    if (_i18nContent)
        if (auto it = _i18nContent->find(*key); it != _i18nContent->end()) return it->second;
    return *key;
}

void BVHelper::ClearI18NContent() {
    _i18nContent.reset();
}

Tessel::Routine BVHelper::InitI18NContent() {
    const std::string path = GetBVMapPath(DriverCommPaths::I18NDriverFilePath);
    BaseLogger::Info("读取INContent文件（包内或持久化目录）：{0}", path);
    const auto onLoaded = SimpleLoader::OnLoadFinished::FromLambda([](const SimpleLoader::LoadedObject& obj) {
        if (std::holds_alternative<std::monostate>(obj)) {
            BaseLogger::Error("INContent文件加载失败，i18nContent将使用初始化的空值");
            return;
        }
        // The asset goes whatever the texts turn out to be; a text that is no JSON object of texts
        // raises here, and the loader's callback guard logs it.
        struct Release {
            const SimpleLoader::LoadedObject& obj;
            ~Release() { SimpleLoader::DestroyTextAsset(obj); }
        } release{obj};
        const auto bytes = SimpleLoader::GetBytes(obj);
        if (!bytes) {
            BaseLogger::Error("INContent文件数据获取错误 ({0})， i18nContent将使用初始化的空值", TypeNameOf(obj));
            return;
        }
        const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (json.is_discarded() || !json.is_object())
            throw Tessel::DataError("the launcher texts are not a JSON object");
        std::unordered_map<std::string, std::string> texts;
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string()) throw Tessel::DataError("the launcher text " + key + " is not a text");
            texts[key] = value.get<std::string>();
        }
        _i18nContent = std::move(texts);
        BaseLogger::Info("INContent文件获取成功，i18nContent初始化完毕");
    });
    auto load = SimpleLoader::Load(path, onLoaded, nullptr, true);
    co_await load;
}

void DescribeBVHelper(Tessel::TypeRegistry& types) {
    using Path = std::string (*)(std::string_view);
    using PathIn = std::string (*)(std::string_view, std::string_view);
    types.Class<BVHelper>("Vesk.Plugins.Common.BVHelper")
        .Function<static_cast<Path>(&BVHelper::GetBVPath)>("GetBVPath")
        .Function<static_cast<PathIn>(&BVHelper::GetBVPath)>("GetBVPath")
        .Function<static_cast<Path>(&BVHelper::GetBVMapPath)>("GetBVMapPath")
        .Function<static_cast<PathIn>(&BVHelper::GetBVMapPath)>("GetBVMapPath")
        .Function<static_cast<bool (*)()>(&BVHelper::NeedBVMap)>("NeedBVMap")
        .Function<static_cast<bool (*)(std::string_view)>(&BVHelper::NeedBVMap)>("NeedBVMap")
        .Function<&BVHelper::I18NGetContent>("I18NGetContent")
        .StaticField<&BVHelper::brookvaleName>("brookvaleName")
        .StaticField<&BVHelper::brookvaleMapContent>("brookvaleMapContent")
        .StaticField<&BVHelper::brookvaleCustomContent>("brookvaleCustomContent");
}

}  // namespace Vesk::Plugins::Common
