#pragma once

#include <string>

#include "engine/web/DownloadHandler.h"

namespace Tessel {

class Bundle;

/// The "bundle" kind of download handler: the body must read as a whole bundle, which is then
/// opened. With a version of 0 or more the bytes are kept in the bundle cache under the request's
/// URL, and a later request for the same version is answered from there without the network. A
/// checksum other than 0 must match the body's CRC-32. Main thread only.
class DownloadHandlerBundle : public DownloadHandler {
public:
    explicit DownloadHandlerBundle(const Params& params) : _params(params) {}

    bool AnswerLocally(const std::string& url) override;
    void Begin(std::optional<std::uint64_t> length) override;
    void Receive(ByteSpan chunk) override;
    void Finish() override;
    const Bytes& data() const override { return _data; }
    Ref<Object> asset() const override;

    /// Registers the kind with the download handlers.
    static void Register();

private:
    void Open();
    Params _params;
    std::string _url;
    Bytes _data;
    Ref<Bundle> _bundle;
    bool _fromCache = false;
};

}  // namespace Tessel
