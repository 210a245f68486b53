#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class AssetRequest;
class Bundle;
class DownloadHandler;
}  // namespace Tessel

namespace Vesk::Plugins::Utils {

/// Loads one file of the application with no cache, reference counting or dependencies: a bundle's
/// main asset, or a file's contents, from the packaged copy or, asked for, the persistent copy
/// first. `filePath` is relative to the resource roots, with forward slashes. Each loader is a
/// routine that the caller starts; the result arrives once through the callback, null when the
/// file is missing or unreadable (nothing is raised for that). Main thread only.
class SimpleLoader {
public:
    /// What a loader hands over: nothing, an engine object (an asset, a texture, a bundle), a
    /// download handler (valid only while the callback runs), text or bytes.
    using LoadedObject = std::variant<std::monostate, Tessel::Ref<Tessel::Object>,
                                      std::shared_ptr<Tessel::DownloadHandler>, std::string, Tessel::Bytes>;
    using OnLoadFinished = Tessel::Delegate<void(const LoadedObject&)>;
    /// 0..1.
    using OnProgress = Tessel::Delegate<void(float)>;

    // The result kinds of LoadUWRData.
    static constexpr std::int32_t UD_DH = 0;
    static constexpr std::int32_t UD_TEXT = 1;
    static constexpr std::int32_t UD_BYTES = 2;
    static constexpr std::int32_t UD_TEXTURE = 3;
    static constexpr std::int32_t UD_AB = 4;

    /// A path ending in ".ab" gives the bundle's main asset (the last of its asset names); any
    /// other, the download handler of the file, to be read with GetText or GetBytes inside the
    /// callback. The bundle is unloaded afterwards, its asset kept.
    static Tessel::Routine Load(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                bool isFindInPersistentDataPath);
    /// Text (UD_TEXT), bytes (UD_BYTES), a texture (UD_TEXTURE) or a loaded bundle (UD_AB, which the
    /// caller unloads). Another kind is fetched as a file and hands over its download handler.
    static Tessel::Routine LoadUWRData(std::string filePath, std::int32_t wdType, OnLoadFinished onLoadFinished,
                                       OnProgress onProgress, bool isFindInPersistentDataPath);
    static Tessel::Routine LoadText(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                    bool isFindInPersistentDataPath);
    static Tessel::Routine LoadBytes(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                     bool isFindInPersistentDataPath);
    static Tessel::Routine LoadTexture2D(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                         bool isFindInPersistentDataPath);
    static Tessel::Routine LoadAB(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                  bool isFindInPersistentDataPath);
    /// The engine's built-in resource at the path without its extension; done in its first step.
    static Tessel::Routine ResLoad(std::string filePath, OnLoadFinished onLoadFinished);

    /// The name of what a load handed over, for log lines: a described class's full name, "String",
    /// "Byte[]", "DownloadHandler" or "null".
    static std::string KindName(const LoadedObject& obj);
    /// The text of a text asset or of a download handler; otherwise an error line and none.
    static std::optional<std::string> GetText(const LoadedObject& obj);
    /// The bytes of a text asset or of a download handler; otherwise an error line and none.
    static std::optional<Tessel::Bytes> GetBytes(const LoadedObject& obj);
    /// Destroys a text asset at once; anything else is left alone.
    static void DestroyTextAsset(const LoadedObject& obj);

private:
    static Tessel::Routine ABMALoad(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                    bool isFindInPersistentDataPath);
    static Tessel::Routine DataDHLoad(std::string filePath, OnLoadFinished onLoadFinished, OnProgress onProgress,
                                      bool isFindInPersistentDataPath);
};

/// Picks a bundle's main asset: the named one, or the last of its asset names.
class AssetBundleExtensions {
public:
    /// The named asset when the name is not empty and it loads, else the last-named asset; null
    /// for a bundle without assets.
    static Tessel::Object* GetMainAsset(Tessel::Bundle* ab, const std::string& mainAssetName);
    /// A load of the named asset when the name is not empty (no fall-back), else of the last-named
    /// one; null for a bundle without assets.
    static std::shared_ptr<Tessel::AssetRequest> GetMainAssetAsync(Tessel::Bundle* ab,
                                                                   const std::string& mainAssetName);

private:
    static Tessel::Object* GetMainAssetByAssetNameList(Tessel::Bundle* ab);
    static std::shared_ptr<Tessel::AssetRequest> GetMainAssetAsyncByAssetNameList(Tessel::Bundle* ab);
};

}  // namespace Vesk::Plugins::Utils
