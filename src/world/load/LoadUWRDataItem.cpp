/*
 * Fetches one piece of data per item and keeps it until the item is disposed. StartLoad chooses
 * between a local read and a download by the type number and starts a routine on the shared host;
 * the answer comes back through a separate callback for each way. Both callbacks store at most one
 * of text, bytes or texture and then meet in Finished, which tells the owner. Dispose does not
 * stop a running routine, so both callbacks check the disposed flag before they store anything.
 */
#include "world/load/LoadUWRDataItem.h"

#include "base/CoroutineHelper.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/DownloadHandlerTexture.h"
#include "engine/render/Texture.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "platform/SimpleDownloader.h"
#include "platform/SimpleLoader.h"

namespace Vesk::VeskEngine::Game {

using Plugins::Utils::SimpleDownloader;
using Plugins::Utils::SimpleLoader;

LoadUWRDataItem::LoadUWRDataItem(std::string path, std::int32_t ludType, Action onGetFinished)
    : _path(std::move(path)), _ludType(ludType), _onGetFinished(std::move(onGetFinished)) {}

// _started is not cleared again, so an item loads at most once, even after a failure. Both setters
// must be called before this, as their flags are read here. The item must already be owned by a
// shared_ptr, or shared_from_this throws.
void LoadUWRDataItem::StartLoad() {
    if (_isDispose || _started) return;
    _started = true;
    _loading = true;
    auto self = shared_from_this();
    // Type 3 is below 4 and is read locally; type 4 is the first to be downloaded. A number
    // outside 1 to 6 still takes one of the two ways, but no branch stores its result, so the
    // getters stay null.
    if (_ludType < LUD_IS_ONLINE) {
        Tessel::Routine load = SimpleLoader::LoadUWRData(
            _path, _ludType, SimpleLoader::OnLoadFinished(self, &LoadUWRDataItem::OnLoadFinished), {},
            _isFindInPersistentDataPath);
        Base::CoroutineHelper::Instance().StartCoroutine(load);
    } else {
        // The last argument is true for type 6 alone, whose result OnDownloadFinished takes only
        // from a DownloadHandlerTexture.
        Tessel::Routine load = SimpleDownloader::DownloadFile(
            _path, _isAppendRandomVer, SimpleDownloader::OnDownloadFinished(self, &LoadUWRDataItem::OnDownloadFinished),
            {}, nullptr, _ludType == LUD_ONLINE_TEXTURE);
        Base::CoroutineHelper::Instance().StartCoroutine(load);
    }
}

void LoadUWRDataItem::OnLoadFinished(const SimpleLoader::LoadedObject& obj) {
    if (!_isDispose) {
        if (_ludType == LUD_TEXTURE) {
            // get_if gives null when the answer holds another alternative, and the cast gives null
            // for an object that is no Texture2D, so a mismatch ends as a null texture instead of
            // an exception.
            const auto* ref = std::get_if<Tessel::Ref<Tessel::Object>>(&obj);
            _tex2d = ref ? dynamic_cast<Tessel::Texture2D*>(ref->Get()) : nullptr;
        } else if (_ludType == LUD_BYTES) {
            if (const auto* bytes = std::get_if<Tessel::Bytes>(&obj)) _bytes = *bytes;
        } else if (_ludType == LUD_TEXT) {
            if (const auto* text = std::get_if<std::string>(&obj)) _text = *text;
        }
    }
    // Reached on failure and after Dispose too, so the owner hears of the end either way and must
    // look at the getters for the outcome.
    Finished();
}

void LoadUWRDataItem::OnDownloadFinished(bool ok, const std::shared_ptr<Tessel::WebRequest>& request) {
    if (ok && request && !_isDispose) {
        const auto& handler = request->downloadHandler();
        if (_ludType == LUD_ONLINE_TEXT && handler)
            _text = handler->text();
        else if (_ludType == LUD_ONLINE_BYTES && handler)
            _bytes = handler->data();
        else if (_ludType == LUD_ONLINE_TEXTURE)
            if (auto* textures = dynamic_cast<Tessel::DownloadHandlerTexture*>(handler.get()))
                _tex2d = textures->texture();
    }
    Finished();
}

void LoadUWRDataItem::Finished() {
    _loading = false;
    if (_onGetFinished) _onGetFinished();
}

// Destroys the texture for type 3 only; for type 6 just the reference is dropped, because whoever
// took the texture may still use it. A second call returns at once.
void LoadUWRDataItem::Dispose() {
    if (_isDispose) return;
    if (_ludType == LUD_TEXTURE)
        if (auto* texture = _tex2d.Get()) Tessel::Object::DestroyImmediate(texture);
    _text.reset();
    _bytes.reset();
    _tex2d = nullptr;
    _isDispose = true;
}

void DescribeLoadUWRDataItem(Tessel::TypeRegistry& types) {
    using L = LoadUWRDataItem;
    types.Class<L>("Vesk.VeskEngine.Game.LoadUWRDataItem")
        .Constructor<std::string, std::int32_t, L::Action>()
        .StaticField<&L::LUD_TEXT>("LUD_TEXT")
        .StaticField<&L::LUD_BYTES>("LUD_BYTES")
        .StaticField<&L::LUD_TEXTURE>("LUD_TEXTURE")
        .StaticField<&L::LUD_ONLINE_TEXT>("LUD_ONLINE_TEXT")
        .StaticField<&L::LUD_ONLINE_BYTES>("LUD_ONLINE_BYTES")
        .StaticField<&L::LUD_ONLINE_TEXTURE>("LUD_ONLINE_TEXTURE")
        .StaticField<&L::LUD_IS_ONLINE>("LUD_IS_ONLINE")
        .Method<&L::SetFindInPersistentDataPath>("SetFindInPersistentDataPath")
        .Method<&L::SetAppendRandomVer>("SetAppendRandomVer")
        .Method<&L::StartLoad>("StartLoad")
        .Method<&L::GetText>("GetText")
        .Method<&L::GetBytes>("GetBytes")
        .Method<&L::GetTexture2D>("GetTexture2D")
        .Method<&L::Dispose>("Dispose");
}

}  // namespace Vesk::VeskEngine::Game
