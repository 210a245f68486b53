#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebForm.h"

namespace Tessel {

class TypeRegistry;
class WebRequestOperation;
namespace Detail {
class WebPump;
}

/// How a request ended. A transport failure, a time-out and an abort are connection errors; an answer
/// of status 400 or more is a protocol error; a handler that could not take the body is a data error.
enum class WebResult : std::uint8_t { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

/// One HTTP GET or POST, or one read of a local file, that never blocks a frame: the frame loop's
/// input step drives every transfer, so a request completes, and its operation resumes whoever awaits
/// it, in the routine step of a frame. The URL is HTTP or HTTPS, a file:// URL or a plain path; a
/// local file is read whole on a worker and handed over in a later frame (on the fixed step, in the
/// next one). Certificates are verified, and a redirect may lead only to HTTP or HTTPS. Plain object,
/// main thread only; a request that is sent runs to its end even when nobody holds it any more.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using Header = std::pair<std::string, std::string>;

    WebRequest(std::string url, std::string method);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// A GET into memory.
    static std::shared_ptr<WebRequest> Get(std::string url);
    /// A form POST into memory.
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
    /// A GET whose body a registered handler kind decodes: "texture" and "bundle" (with a cache
    /// version, -1 for none, and a checksum, 0 for none). Raises ArgumentError when the layer that
    /// decodes the kind is not there.
    static std::shared_ptr<WebRequest> GetTexture(std::string url, bool readable = true);
    static std::shared_ptr<WebRequest> GetBundle(std::string url, std::int64_t version = -1, std::uint32_t crc = 0);

    const std::string& url() const { return _url; }
    void set_url(std::string url);
    const std::string& method() const { return _method; }
    const std::shared_ptr<DownloadHandler>& downloadHandler() const { return _handler; }
    void set_downloadHandler(std::shared_ptr<DownloadHandler> handler);
    /// Whole seconds the transfer may take; 0 for no limit.
    std::int32_t timeout() const { return _timeout; }
    void set_timeout(std::int32_t seconds);
    std::int32_t redirectLimit() const { return _redirectLimit; }
    void set_redirectLimit(std::int32_t limit);
    void SetRequestHeader(const std::string& name, const std::string& value);
    /// The body of a POST, sent with its content type.
    void SetBody(std::string body, const std::string& contentType);

    /// Starts the transfer; raises Error when the request was sent before or disposed.
    std::shared_ptr<WebRequestOperation> SendWebRequest();
    /// Ends a transfer in flight: the request is done with a connection error "Request aborted".
    void Abort();
    /// Aborts, and lets go of the handler.
    void Dispose();

    bool isDone() const { return _result != WebResult::InProgress; }
    WebResult result() const { return _result; }
    /// The error text, or none when the request succeeded or still runs.
    const std::optional<std::string>& error() const { return _error; }
    /// The HTTP status of the final answer; 0 before it, and for a local file.
    std::int64_t responseCode() const { return _responseCode; }
    /// 0..1: the share of the declared length received; without a declared length it grows with the
    /// bytes received but stays below 1 until the request is done.
    float downloadProgress() const;
    std::uint64_t downloadedBytes() const { return _downloaded; }
    /// The headers of the final answer in the order the server sent them, duplicates included.
    const std::vector<Header>& responseHeaders() const { return _responseHeaders; }
    /// The first header of that name, compared without case; none when absent.
    std::optional<std::string> GetResponseHeader(const std::string& name) const;

private:
    friend class Detail::WebPump;
    struct Transfer;
    struct LocalRead;

    void Start();
    void StepLocal();
    void UpdateProgress();
    void FinishTransfer(int curlCode);
    void RequireUnsent(const char* what) const;
    void End(WebResult result, std::optional<std::string> error);

    std::string _url, _method;
    std::shared_ptr<DownloadHandler> _handler;
    std::vector<Header> _requestHeaders, _responseHeaders;
    std::optional<std::string> _body, _error;
    std::shared_ptr<WebRequestOperation> _operation;
    std::unique_ptr<Transfer> _transfer;
    std::unique_ptr<LocalRead> _local;
    std::uint64_t _downloaded = 0;
    std::optional<std::uint64_t> _length;
    std::int64_t _responseCode = 0;
    std::int32_t _timeout = 0, _redirectLimit = 32;
    WebResult _result = WebResult::InProgress;
    bool _sent = false, _disposed = false, _answeredLocally = false;
};

/// The operation that SendWebRequest returns: done when the request is, with its download progress.
class WebRequestOperation : public AsyncOperation {
public:
    explicit WebRequestOperation(std::shared_ptr<WebRequest> request) : _request(std::move(request)) {}
    const std::shared_ptr<WebRequest>& webRequest() const { return _request; }

private:
    std::shared_ptr<WebRequest> _request;
};

void DescribeWebRequest(TypeRegistry& types);

}  // namespace Tessel
