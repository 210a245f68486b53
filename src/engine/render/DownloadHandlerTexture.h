#pragma once

#include <cstdint>

#include "engine/render/Texture.h"
#include "engine/web/DownloadHandler.h"

namespace Tessel {

/// The "texture" kind of download handler: the body must be a PNG or JPEG picture, which becomes
/// a Texture2D once the body is whole (the request then succeeds, and `asset()` is the texture);
/// anything else fails the request with the reason. The texture belongs to whoever takes it, who
/// destroys it when done. Its pixels stay in memory whether or not it was asked to stay readable.
/// Main thread only.
class DownloadHandlerTexture : public DownloadHandler {
public:
    void Begin(std::optional<std::uint64_t> length) override;
    void Receive(ByteSpan chunk) override;
    void Finish() override;
    const Bytes& data() const override { return _data; }
    Ref<Object> asset() const override { return Ref<Object>(_texture.Get()); }
    const Ref<Texture2D>& texture() const { return _texture; }

    /// Registers the kind with the download handlers.
    static void Register();

    /// Bigger bodies are refused as they arrive: no picture the decoder takes is this large.
    static constexpr std::uint64_t MaxBodyBytes = 64u << 20;

private:
    Bytes _data;
    Ref<Texture2D> _texture;
};

}  // namespace Tessel
