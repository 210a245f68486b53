#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/foundation/Bytes.h"
#include "engine/reflect/Object.h"

namespace Tessel {

class TypeRegistry;

/// Where the body of a web request goes. The request calls the handler on the main thread, in the
/// frame step that drives the transfers: `Begin` once per attempt, `Receive` per chunk, then
/// `Finish` when the body is whole. A handler that throws from `Receive` or `Finish` fails the request
/// with the message as its error. A handler serves one request.
class DownloadHandler : public std::enable_shared_from_this<DownloadHandler> {
public:
    virtual ~DownloadHandler() = default;

    /// A new body starts; `length` is the declared length, when there is one.
    virtual void Begin(std::optional<std::uint64_t> length) { (void)length; }
    virtual void Receive(ByteSpan chunk) = 0;
    /// The body is complete: decode it, close files.
    virtual void Finish() {}
    /// The transfer failed or was aborted: close what is open. Partial output stays where it is.
    virtual void Fail() {}
    /// A handler may answer a request without the network (a cached copy): it returns true after
    /// taking the body in, and the request then completes in the next frame with no transfer.
    virtual bool AnswerLocally(const std::string& url) {
        (void)url;
        return false;
    }

    bool isDone() const { return _done; }
    /// The bytes kept in memory: the whole body for a buffering handler, else empty.
    virtual const Bytes& data() const;
    /// `data()` as UTF-8 text.
    std::string text() const { return std::string(AsText(data())); }
    /// What a decoding handler made of the body (a texture, a bundle), or null.
    virtual Ref<Object> asset() const { return nullptr; }

    /// Called by the request.
    void MarkDone() { _done = true; }

    /// Handler kinds that later layers add ("texture", "bundle"), made by name. The parameters are
    /// the request's: a cache version (-1 for none), a checksum (0 for none) and whether a decoded
    /// object must stay readable.
    struct Params {
        std::int64_t version = -1;
        std::uint32_t crc = 0;
        bool readable = true;
    };
    using Factory = std::function<std::shared_ptr<DownloadHandler>(const Params&)>;
    static void RegisterKind(const std::string& kind, Factory factory);
    static bool HasKind(const std::string& kind);
    /// Raises ArgumentError when no layer has registered the kind.
    static std::shared_ptr<DownloadHandler> MakeKind(const std::string& kind, const Params& params);

private:
    bool _done = false;
};

/// Keeps the whole body in memory.
class DownloadHandlerBuffer : public DownloadHandler {
public:
    void Begin(std::optional<std::uint64_t> length) override;
    void Receive(ByteSpan chunk) override;
    const Bytes& data() const override { return _data; }
    /// Gives the body away; the handler is empty afterwards.
    Bytes TakeData() { return std::move(_data); }

private:
    Bytes _data;
};

/// Writes the body into a file, from its start, as it arrives; the file is created (its folder is
/// not) and closed when the request ends or the handler is released. With `removeFileOnAbort` a
/// failed or aborted transfer deletes the file.
class DownloadHandlerFile : public DownloadHandler {
public:
    explicit DownloadHandlerFile(std::string path) : _path(std::move(path)) {}
    ~DownloadHandlerFile() override;

    const std::string& path() const { return _path; }
    bool removeFileOnAbort() const { return _removeFileOnAbort; }
    void set_removeFileOnAbort(bool remove) { _removeFileOnAbort = remove; }

    void Begin(std::optional<std::uint64_t> length) override;
    void Receive(ByteSpan chunk) override;
    void Finish() override;
    void Fail() override;
    /// Closes the file; the request does it when it ends or is disposed.
    void Close();

private:
    std::string _path;
    std::FILE* _file = nullptr;
    bool _removeFileOnAbort = false;
};

void DescribeDownloadHandlers(TypeRegistry& types);

}  // namespace Tessel
