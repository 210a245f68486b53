#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class DownloadHandler;
class Texture2D;
class TypeRegistry;
class WebRequest;
}  // namespace Tessel

namespace Vesk::Plugins::Utils {
class SimpleLoader;
}

namespace Vesk::VeskEngine::Game {

/// Reads one file of the application's data (types 1 to 3: text, bytes, texture; a path relative to
/// the resource roots) or downloads one URL (types 4 to 6, the same kinds), once, on the shared
/// routine host, and calls back when done, failed or not; the getters are then null for a failure.
/// A texture read from the data (type 3) belongs to the item and goes with Dispose; a downloaded
/// one belongs to whoever takes it. Main thread only.
class LoadUWRDataItem : public std::enable_shared_from_this<LoadUWRDataItem> {
public:
    using Action = Tessel::Delegate<void()>;

    static constexpr std::int32_t LUD_TEXT = 1;
    static constexpr std::int32_t LUD_BYTES = 2;
    static constexpr std::int32_t LUD_TEXTURE = 3;
    static constexpr std::int32_t LUD_ONLINE_TEXT = 4;
    static constexpr std::int32_t LUD_ONLINE_BYTES = 5;
    static constexpr std::int32_t LUD_ONLINE_TEXTURE = 6;
    static constexpr std::int32_t LUD_IS_ONLINE = 4;

    LoadUWRDataItem(std::string path, std::int32_t ludType, Action onGetFinished);

    void SetFindInPersistentDataPath(bool value) { _isFindInPersistentDataPath = value; }
    void SetAppendRandomVer(bool value) { _isAppendRandomVer = value; }
    void StartLoad();
    std::optional<std::string> GetText() const { return _text; }
    std::optional<Tessel::Bytes> GetBytes() const { return _bytes; }
    Tessel::Texture2D* GetTexture2D() const { return _tex2d.Get(); }
    void Dispose();

private:
    void OnLoadFinished(const std::variant<std::monostate, Tessel::Ref<Tessel::Object>,
                                           std::shared_ptr<Tessel::DownloadHandler>, std::string, Tessel::Bytes>& obj);
    void OnDownloadFinished(bool ok, const std::shared_ptr<Tessel::WebRequest>& request);
    void Finished();

    std::string _path;
    std::int32_t _ludType;
    Action _onGetFinished;
    bool _isFindInPersistentDataPath = false;
    bool _isAppendRandomVer = false;
    bool _loading = false;
    bool _started = false;
    bool _isDispose = false;
    std::optional<std::string> _text;
    std::optional<Tessel::Bytes> _bytes;
    Tessel::Ref<Tessel::Texture2D> _tex2d;
};

void DescribeLoadUWRDataItem(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
