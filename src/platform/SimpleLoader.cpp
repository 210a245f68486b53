/*
 * Runs single-file loads as coroutines and passes the outcome to a completion callback. Load picks
 * by suffix between ABMALoad, which opens a bundle from disk and takes its main asset, and
 * LoadUWRData, the web request path that the typed loaders also enter with their UD_ kind. Both
 * await the operation directly, or poll it frame by frame when progress is wanted, then call
 * Finish and only afterwards unload the bundle or dispose the request. Report and Finish stop a
 * std::exception thrown by a callback, so that this clean-up is still reached.
 */
#include "platform/SimpleLoader.h"

#include <exception>
#include <typeindex>

#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "platform/BVHelper.h"
#include "platform/BaseLogger.h"
#include "platform/PathUtils.h"

namespace Vesk::Plugins::Utils {

using Base::BaseLogger;
using Tessel::Bundle;
using Tessel::WebRequest;

namespace {

using LoadedObject = SimpleLoader::LoadedObject;

// Calls onProgress without testing it, so callers check for an empty delegate first. A throwing
// callback costs an error line per call but does not end the load.
void Report(const SimpleLoader::OnProgress& onProgress, float progress, const std::string& where) {
    try {
        onProgress(progress);
    } catch (const std::exception& e) {
        BaseLogger::Error("SimpleLoader onProgress call error ({0})({1})", where, e.what());
    }
}

void Finish(const SimpleLoader::OnLoadFinished& onLoadFinished, const LoadedObject& result, const std::string& where) {
    // A load without a callback is allowed and still runs through to its clean-up.
    if (!onLoadFinished) return;
    try {
        onLoadFinished(result);
    } catch (const std::exception& e) {
        BaseLogger::Error("SimpleLoader onLoadFinished call error ({0})({1})", where, e.what());
    }
}

std::string UriOf(const std::string& filePath, bool persistentFirst) {
    return persistentFirst ? PathUtils::GetAutoResURI(filePath) : PathUtils::GetSAResURI(filePath);
}

bool EndsWith(const std::string& text, std::string_view end) {
    // The size test must come first: the subtraction is unsigned, so a text shorter than the
    // suffix would wrap to a huge offset and compare would throw. For "a/b.ab" and ".ab" it
    // compares from offset 6 - 3 = 3.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// "name (Full.Type)" of what a loader handed over, for error lines.
std::string Describe(const LoadedObject& obj) {
    // A null Ref falls through to "null", as does a download handler. GetText and GetBytes read a
    // non-null handler before they get here, so only a null one is described that way.
    if (const auto* object = std::get_if<Tessel::Ref<Tessel::Object>>(&obj); object && *object)
        return (*object)->name() + " (" + (*object)->GetClass().fullName() + ")";
    if (std::holds_alternative<std::string>(obj)) return "a text";
    if (std::holds_alternative<Tessel::Bytes>(obj)) return "bytes";
    return "null";
}

Tessel::TextAsset* TextAssetOf(const LoadedObject& obj) {
    const auto* object = std::get_if<Tessel::Ref<Tessel::Object>>(&obj);
    // The cast yields null both for a null Ref and for an object of another class, so callers need
    // a single test.
    return object ? dynamic_cast<Tessel::TextAsset*>(object->Get()) : nullptr;
}

const Tessel::DownloadHandler* HandlerOf(const LoadedObject& obj) {
    const auto* handler = std::get_if<std::shared_ptr<Tessel::DownloadHandler>>(&obj);
    return handler ? handler->get() : nullptr;
}

}  // namespace

Tessel::Routine SimpleLoader::Load(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                   bool isFindInPersistentDataPath) {
    // The match is case-sensitive: "ui/main.ab" goes to ABMALoad, "ui/main.AB" to DataDHLoad. This
    // function is no coroutine itself; it moves its arguments into the chosen one, whose by-value
    // parameters live on across suspensions.
    if (EndsWith(filePath, Common::DriverCommPaths::ABFilePostfix))
        return ABMALoad(std::move(filePath), std::move(onLoadFinished), std::move(onProgress),
                        isFindInPersistentDataPath);
    return DataDHLoad(std::move(filePath), std::move(onLoadFinished), std::move(onProgress),
                      isFindInPersistentDataPath);
}

Tessel::Routine SimpleLoader::ABMALoad(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                       bool isFindInPersistentDataPath) {
    const std::string realPath = isFindInPersistentDataPath ? PathUtils::GetAutoResRealFilePath(filePath)
                                                            : PathUtils::GetSAResRealFilePath(filePath);
    const auto load = Bundle::LoadFromFileAsync(realPath);
    if (!onProgress) {
        co_await *load;
    } else {
        for (;;) {
            // Reporting before the isDone test gives a load that is already complete one report,
            // and makes the last report come before the completion callback.
            Report(onProgress, load->progress(), realPath);
            if (load->isDone()) break;
            co_await Tessel::NextFrame();
        }
    }
    BaseLogger::Info("load successful ({0})", realPath);

    const Tessel::Ref<Bundle> ab = load->bundle();
    // Stays null when there is no bundle, no asset request or no loaded asset; each of these still
    // reaches the Finish call below.
    Tessel::Ref<Tessel::Object> mainAsset;
    if (!ab) {
        BaseLogger::Error("ab load not have ab({0})", realPath);
    } else if (const auto assetLoad = AssetBundleExtensions::GetMainAssetAsync(ab.Get(), "")) {
        co_await *assetLoad;
        mainAsset = assetLoad->asset();
    }
    // A null Ref is turned into the empty alternative, so the callback gets std::monostate for a
    // failure and not an object alternative holding null.
    Finish(onLoadFinished, mainAsset ? LoadedObject(mainAsset) : LoadedObject(), realPath);
    // Comes after the callback, so the bundle is still loaded while the receiver runs.
    if (ab) ab->Unload(false);
}

Tessel::Routine SimpleLoader::DataDHLoad(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                         bool isFindInPersistentDataPath) {
    // UD_DH also selects the shorter error line in LoadUWRData.
    return LoadUWRData(std::move(filePath), UD_DH, std::move(onLoadFinished), std::move(onProgress),
                       isFindInPersistentDataPath);
}

Tessel::Routine SimpleLoader::LoadUWRData(std::string filePath, std::int32_t wdType, OnLoadFinished onLoadFinished,
                                          OnProgress onProgress, bool isFindInPersistentDataPath) {
    const std::string uri = UriOf(filePath, isFindInPersistentDataPath);
    // Textures and bundles need their own request types because the switch below reads them
    // through handler->asset(). Any other kind, for example 7, is fetched with Get and ends in the
    // default case with its handler.
    const std::shared_ptr<WebRequest> request = wdType == UD_TEXTURE ? WebRequest::GetTexture(uri)
                                                : wdType == UD_AB    ? WebRequest::GetBundle(uri)
                                                                     : WebRequest::Get(uri);
    const auto operation = request->SendWebRequest();
    if (!onProgress) {
        co_await *operation;
    } else {
        for (;;) {
            // Same order as in ABMALoad: report, test, then yield one frame, so the final pass
            // reports once more before leaving.
            Report(onProgress, request->downloadProgress(), uri);
            if (operation->isDone()) break;
            co_await Tessel::NextFrame();
        }
    }

    // A failed request never touches the download handler; the callback gets the empty
    // alternative.
    if (const auto& error = request->error()) {
        // The file loader and the typed loaders keep their own lines.
        BaseLogger::Error(wdType == UD_DH ? "[SimpleLoader] load failed ({0})-({1})"
                                          : "[SimpleLoader] LoadUWRData load failed ({0})-({1})",
                          uri, *error);
        Finish(onLoadFinished, LoadedObject(), uri);
    } else {
        BaseLogger::Info("load successful ({0})", uri);
        const auto& handler = request->downloadHandler();
        LoadedObject result;
        switch (wdType) {
            case UD_TEXT:
                result = handler->text();
                break;
            case UD_BYTES:
                result = handler->data();
                break;
            case UD_TEXTURE:
            case UD_AB:
                // When the handler gives no asset, result keeps its initial std::monostate, so the
                // callback sees null although the request itself succeeded.
                if (auto asset = handler->asset()) result = asset;
                break;
            default:
                result = handler;
                break;
        }
        Finish(onLoadFinished, result, uri);
    }
    // Shared by the failure and success paths. It must follow Finish, since the default case hands
    // out the request's own handler for reading inside the callback.
    request->Dispose();
}

Tessel::Routine SimpleLoader::LoadText(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                       bool isFindInPersistentDataPath) {
    return LoadUWRData(std::move(filePath), UD_TEXT, std::move(onLoadFinished), std::move(onProgress),
                       isFindInPersistentDataPath);
}

Tessel::Routine SimpleLoader::LoadBytes(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                        bool isFindInPersistentDataPath) {
    return LoadUWRData(std::move(filePath), UD_BYTES, std::move(onLoadFinished), std::move(onProgress),
                       isFindInPersistentDataPath);
}

Tessel::Routine SimpleLoader::LoadTexture2D(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                            bool isFindInPersistentDataPath) {
    return LoadUWRData(std::move(filePath), UD_TEXTURE, std::move(onLoadFinished), std::move(onProgress),
                       isFindInPersistentDataPath);
}

Tessel::Routine SimpleLoader::LoadAB(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                     bool isFindInPersistentDataPath) {
    return LoadUWRData(std::move(filePath), UD_AB, std::move(onLoadFinished), std::move(onProgress),
                       isFindInPersistentDataPath);
}

Tessel::Routine SimpleLoader::ResLoad(std::string filePath, OnLoadFinished onLoadFinished) {
    const std::size_t point = filePath.rfind('.');
    const std::size_t slash = filePath.find_last_of("/\\");
    // Cuts the extension only when the dot belongs to the last path segment: "ui/main.prefab" (dot
    // 7, slash 2) becomes "ui/main", while "v1.2/icon" (dot 2, slash 4) stays whole. A dot at
    // index 0 is not taken as an extension.
    if (point != std::string::npos && point != 0 && (slash == std::string::npos || point > slash))
        filePath.resize(point);
    const Tessel::Ref<Tessel::Object> resource = Tessel::BuiltinResources::Instance().Load(filePath);
    Finish(onLoadFinished, resource ? LoadedObject(resource) : LoadedObject(), filePath);
    // Nothing is awaited here, so this statement is what makes the function a coroutine that can
    // return a Routine.
    co_return;
}

std::string SimpleLoader::KindName(const LoadedObject& obj) {
    if (const auto* object = std::get_if<Tessel::Ref<Tessel::Object>>(&obj)) {
        if (!*object) return "null";
        const Tessel::Object& target = **object;
        // typeid on the dereferenced object gives its runtime class, not the static Object type. A
        // class that the registry does not know is reported as "Object".
        const Tessel::ClassInfo* info = Tessel::TypeRegistry::Instance().Find(std::type_index(typeid(target)));
        return info ? info->fullName() : "Object";
    }
    if (std::holds_alternative<std::string>(obj)) return "String";
    if (std::holds_alternative<Tessel::Bytes>(obj)) return "Byte[]";
    if (std::holds_alternative<std::shared_ptr<Tessel::DownloadHandler>>(obj)) return "DownloadHandler";
    return "null";
}

// Accepts only the two carriers tested here. A result of LoadText is already a std::string, so
// passing it in logs "a text" as the refused value and returns none; read that alternative
// directly.
std::optional<std::string> SimpleLoader::GetText(const LoadedObject& obj) {
    if (const auto* asset = TextAssetOf(obj)) return asset->text();
    if (const auto* handler = HandlerOf(obj)) return handler->text();
    BaseLogger::Error("SimpleLoader cannot take the text of {0}", Describe(obj));
    return std::nullopt;
}

// Follows GetText: a result of LoadBytes already holds the bytes and is refused with "bytes" in
// the error line.
std::optional<Tessel::Bytes> SimpleLoader::GetBytes(const LoadedObject& obj) {
    if (const auto* asset = TextAssetOf(obj)) return asset->bytes();
    if (const auto* handler = HandlerOf(obj)) return handler->data();
    BaseLogger::Error("SimpleLoader cannot take the bytes of {0}", Describe(obj));
    return std::nullopt;
}

void SimpleLoader::DestroyTextAsset(const LoadedObject& obj) {
    if (auto* asset = TextAssetOf(obj)) Tessel::Object::DestroyImmediate(asset);
}

Tessel::Object* AssetBundleExtensions::GetMainAsset(Bundle* ab, const std::string& mainAssetName) {
    // The synchronous load knows at once whether the name was found, so it can fall back to the
    // name list.
    if (!mainAssetName.empty())
        if (auto* asset = ab->LoadAsset(mainAssetName)) return asset;
    return GetMainAssetByAssetNameList(ab);
}

std::shared_ptr<Tessel::AssetRequest> AssetBundleExtensions::GetMainAssetAsync(Bundle* ab,
                                                                               const std::string& mainAssetName) {
    // The request is returned before its outcome is known, which is why a name that fails to load
    // ends in a null asset here and not in the fall-back.
    if (!mainAssetName.empty()) return ab->LoadAssetAsync(mainAssetName);
    return GetMainAssetAsyncByAssetNameList(ab);
}

Tessel::Object* AssetBundleExtensions::GetMainAssetByAssetNameList(Bundle* ab) {
    const auto names = ab->GetAllAssetNames();
    // The choice depends on the order of GetAllAssetNames: for names "a", "b" it loads "b". The
    // empty test guards back(), which is undefined on an empty container.
    return names.empty() ? nullptr : ab->LoadAsset(names.back());
}

std::shared_ptr<Tessel::AssetRequest> AssetBundleExtensions::GetMainAssetAsyncByAssetNameList(Bundle* ab) {
    const auto names = ab->GetAllAssetNames();
    // Callers must test the result before awaiting it, as ABMALoad does.
    return names.empty() ? nullptr : ab->LoadAssetAsync(names.back());
}

}  // namespace Vesk::Plugins::Utils
