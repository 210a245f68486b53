/*
 * Collects a bundle's bytes from the network or from the cache, then checks, stores and opens them
 * in Finish. AnswerLocally comes first and records the URL that the later steps use; when it finds
 * a kept copy, Finish works on those bytes without Begin, which would clear them.
 */
#include "engine/web/DownloadHandlerBundle.h"

#include <zlib.h>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/BundleData.h"

namespace Tessel {

bool DownloadHandlerBundle::AnswerLocally(const std::string& url) {
    // Set before the early returns, because Open needs the URL for a download too.
    _url = url;
    if (_params.version < 0) return false;
    auto kept = BundleCache::Instance().Find(url, static_cast<std::int32_t>(_params.version));
    if (!kept) return false;
    _data = std::move(*kept);
    _fromCache = true;
    return true;
}

void DownloadHandlerBundle::Begin(std::optional<std::uint64_t> length) {
    _data.clear();
    // The declared length is a claim: reserve only what is plausible.
    if (length && *length <= (64u << 20)) _data.reserve(static_cast<std::size_t>(*length));
}

void DownloadHandlerBundle::Receive(ByteSpan chunk) {
    _data.insert(_data.end(), chunk.begin(), chunk.end());
}

void DownloadHandlerBundle::Finish() {
    try {
        Open();
    } catch (const std::exception&) {
        // Kept bytes that no longer read go, so that the next request downloads the bundle again.
        if (_fromCache) BundleCache::Instance().Remove(_url);
        // Rethrows the same exception, so the caller still sees the first cause.
        throw;
    }
}

void DownloadHandlerBundle::Open() {
    if (_params.crc != 0) {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (std::size_t at = 0; at < _data.size();) {
            // zlib takes the length as a 32-bit uInt, so a body of 2.5 GiB goes in pieces of 1, 1
            // and 0.5 GiB.
            auto piece = static_cast<uInt>(std::min<std::size_t>(_data.size() - at, 1u << 30));
            crc = crc32(crc, _data.data() + at, piece);
            at += piece;
        }
        if (static_cast<std::uint32_t>(crc) != _params.crc) throw DataError("the bundle's checksum does not match");
    }
    auto read = BundleData::Read(_data, _url);
    // Stored only after the checksum and the read, so bytes that raised in either never reach the
    // cache; a cached copy is not written again.
    if (!_fromCache && _params.version >= 0)
        BundleCache::Instance().Store(_url, static_cast<std::int32_t>(_params.version), _data);
    Bundle* bundle = Bundle::Open(std::move(read));
    if (!bundle) throw DataError("the bundle could not be opened");
    _bundle = bundle;
}

Ref<Object> DownloadHandlerBundle::asset() const {
    return Ref<Object>(_bundle.Get());
}

void DownloadHandlerBundle::Register() {
    RegisterKind("bundle", [](const Params& params) { return std::make_shared<DownloadHandlerBundle>(params); });
}

}  // namespace Tessel
