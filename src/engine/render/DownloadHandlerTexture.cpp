/*
 * Gathers a picture's body chunk by chunk, refusing it once it passes the size limit, and decodes
 * the whole at the end into a texture.
 */
#include "engine/render/DownloadHandlerTexture.h"

#include "engine/foundation/Error.h"
#include "engine/render/ImageCodec.h"

namespace Tessel {

namespace {

void RefuseSize(std::uint64_t bytes) {
    if (bytes > DownloadHandlerTexture::MaxBodyBytes)
        throw DataError("a picture of " + std::to_string(bytes) + " bytes is larger than any texture");
}

}  // namespace

void DownloadHandlerTexture::Begin(std::optional<std::uint64_t> length) {
    _data.clear();
    // The declared length is checked before reserving, so an excessive one throws instead of
    // allocating.
    if (length) {
        RefuseSize(*length);
        _data.reserve(static_cast<std::size_t>(*length));
    }
}

void DownloadHandlerTexture::Receive(ByteSpan chunk) {
    // Checked again for each chunk, before it is stored, since the length may be absent or differ
    // from what arrives.
    RefuseSize(static_cast<std::uint64_t>(_data.size()) + chunk.size());
    _data.insert(_data.end(), chunk.begin(), chunk.end());
}

void DownloadHandlerTexture::Finish() {
    // Decoding raises DataError for what is no picture, or too large a one.
    _texture = Texture2D::FromPixels(DecodeImage(_data));
}

void DownloadHandlerTexture::Register() {
    RegisterKind("texture", [](const Params&) { return std::make_shared<DownloadHandlerTexture>(); });
}

}  // namespace Tessel
