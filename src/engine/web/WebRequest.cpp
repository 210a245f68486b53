/*
 * Carries a web request from sending to its end over one of three routes: an answer the handler
 * gives itself, a local file read on a worker, or a libcurl transfer. SendWebRequest picks the
 * route and hands the request to the pump, which holds it and steps it once a frame until it is
 * done. The routes meet in End, which fixes the result, tells the handler and completes the
 * operation. libcurl's callbacks get the bare request pointer, so the pump's reference must
 * outlast the transfer. Setters work only before sending, as the transfer is configured from the
 * fields once.
 */
#include "engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>

#include "engine/foundation/Error.h"
#include "engine/foundation/SafeFile.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/web/Curl.h"
#include "engine/web/Uri.h"

namespace Tessel {

namespace {

constexpr const char* Aborted = "Request aborted";

bool SameText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

/// Drives every request in flight from the frame loop's input step.
class Detail::WebPump {
public:
    static WebPump& Instance() {
        static WebPump pump;
        return pump;
    }

    CURLM* multi() const { return _multi; }

    // The hook goes in once, with the first request, and stays; Step returns at once while the
    // list is empty.
    void Add(std::shared_ptr<WebRequest> request) {
        if (!_hooked) {
            FrameLoop::Instance().AddHook(Stage::Input, Delegate<void()>::FromLambda([] { Instance().Step(); }));
            _hooked = true;
        }
        _active.push_back(std::move(request));
    }

    void Remove(const WebRequest* request) {
        std::erase_if(_active, [request](const auto& r) { return r.get() == request; });
    }

    // Completion callbacks run inside this step and may send, abort or drop any request, so the lists
    // walked here are copies, and a finished transfer is looked up again before it is ended.
    void Step() {
        if (_active.empty()) return;
        auto snapshot = _active;
        // Requests without a transfer are the local ones. The isDone check skips those that a
        // callback earlier in this loop has aborted.
        for (auto& request : snapshot)
            if (!request->_transfer && !request->isDone()) request->StepLocal();
        int running = 0;
        curl_multi_perform(_multi, &running);
        // Results are copied out before any is acted on: ending a transfer removes its easy
        // handle, and libcurl's message does not outlive that.
        std::vector<std::pair<WebRequest*, CURLcode>> finished;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            WebRequest* request = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
            finished.emplace_back(request, message->data.result);
        }
        // The pointer serves only as a key to search _active; snapshot keeps the requests of this
        // step's start alive, so their addresses cannot pass to new ones meanwhile.
        for (auto [request, code] : finished) {
            // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): the analyzer loses track of the list's elements
            auto it = std::ranges::find_if(_active, [request](const auto& r) { return r.get() == request; });
            // An earlier completion may have aborted this request, which takes it off the list and
            // drops its transfer.
            if (it == _active.end() || !(*it)->_transfer) continue;
            // The iterator may dangle once a callback changes _active, so this reference carries
            // the request through its own completion.
            auto keep = *it;
            keep->FinishTransfer(static_cast<int>(code));
        }
        for (auto& request : _active)
            if (request->_transfer) request->UpdateProgress();
        std::erase_if(_active, [](const auto& r) { return r->isDone(); });
    }

private:
    WebPump() {
        Detail::InitCurl();
        _multi = curl_multi_init();
        if (!_multi) throw Error("the HTTP client could not start");
    }

    ~WebPump() {
        // A request still in flight at exit and its operation hold each other: end the transfer and
        // let go of the operation here, without completing it, as whatever waits for it is gone.
        for (auto& request : _active) {
            request->_transfer.reset();
            request->_operation.reset();
        }
        _active.clear();
        // Easy handles must leave the multi handle before it is cleaned up; resetting the
        // transfers above has done that.
        curl_multi_cleanup(_multi);
    }

    CURLM* _multi = nullptr;
    std::vector<std::shared_ptr<WebRequest>> _active;
    bool _hooked = false;
};

/// A local file being read on a worker.
struct WebRequest::LocalRead {
    struct Result {
        std::optional<Bytes> bytes;
        std::string error;
    };
    std::string path;
    std::future<Result> read;
};

/// What a network transfer holds while it runs.
struct WebRequest::Transfer {
    // Null until the easy handle has been added, so that the destructor removes only a handle that
    // is in.
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl writes here during the transfer, so the buffer must live as long as the easy handle.
    // It stays empty when there is no detail.
    char errors[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    std::optional<std::string> handlerError;
    // Set by the first body bytes; still false at the end means an empty body.
    bool begun = false;

    // The order counts: out of the multi handle, then the easy handle, then the header list, which
    // libcurl uses in place without copying.
    ~Transfer() {
        if (easy) {
            if (multi) curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }
};

WebRequest::WebRequest(std::string url, std::string method) : _url(std::move(url)), _method(std::move(method)) {}

// Defined here because Transfer and LocalRead are incomplete in the header, and unique_ptr needs
// the full types to delete them.
WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    auto request = std::make_shared<WebRequest>(std::move(url), "GET");
    request->_handler = std::make_shared<DownloadHandlerBuffer>();
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    auto request = std::make_shared<WebRequest>(std::move(url), "POST");
    request->_handler = std::make_shared<DownloadHandlerBuffer>();
    request->SetBody(form.Encode(), WebForm::ContentType);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url, bool readable) {
    auto request = std::make_shared<WebRequest>(std::move(url), "GET");
    request->_handler = DownloadHandler::MakeKind("texture", {.readable = readable});
    return request;
}

std::shared_ptr<WebRequest> WebRequest::GetBundle(std::string url, std::int64_t version, std::uint32_t crc) {
    auto request = std::make_shared<WebRequest>(std::move(url), "GET");
    request->_handler = DownloadHandler::MakeKind("bundle", {.version = version, .crc = crc});
    return request;
}

// Start reads these fields once, so a later change would have no effect; raising makes that
// visible. A disposed request refuses changes too, even if it was never sent.
void WebRequest::RequireUnsent(const char* what) const {
    if (_sent || _disposed) throw Error(std::string("a web request's ") + what + " cannot change once it is sent");
}

void WebRequest::set_url(std::string url) {
    RequireUnsent("URL");
    _url = std::move(url);
}

void WebRequest::set_downloadHandler(std::shared_ptr<DownloadHandler> handler) {
    RequireUnsent("download handler");
    _handler = std::move(handler);
}

void WebRequest::set_timeout(std::int32_t seconds) {
    RequireUnsent("time-out");
    _timeout = std::max(0, seconds);
}

void WebRequest::set_redirectLimit(std::int32_t limit) {
    RequireUnsent("redirect limit");
    _redirectLimit = std::max(0, limit);
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    RequireUnsent("headers");
    // Each header is sent as one "name: value" line: a line break would end it early, and a colon
    // in the name would move the split.
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
        throw ArgumentError("not a valid request header: " + name);
    _requestHeaders.emplace_back(name, value);
}

void WebRequest::SetBody(std::string body, const std::string& contentType) {
    RequireUnsent("body");
    _body = std::move(body);
    SetRequestHeader("Content-Type", contentType);
}

// Gives 1 only when the request is done. With a declared length of 1000, 250 bytes give 0.25;
// without one, 3 MiB give 3 / (3 + 1) = 0.75. A declared length of 0 counts as none, which avoids
// a division by zero.
float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    double share = 0;
    if (_length && *_length > 0)
        share = static_cast<double>(_downloaded) / static_cast<double>(*_length);
    else  // no length: creeps towards 1 as bytes come, a megabyte gives one half
        share = static_cast<double>(_downloaded) / (static_cast<double>(_downloaded) + 1048576.0);
    auto progress = static_cast<float>(share);
    // The largest float below 1: all bytes may be in, or the cast may round up, before the request
    // has ended.
    constexpr float belowOne = 0.99999994f;
    return std::min(progress, belowOne);
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
    for (const auto& [key, value] : _responseHeaders)
        if (SameText(key, name)) return value;
    return std::nullopt;
}

std::shared_ptr<WebRequestOperation> WebRequest::SendWebRequest() {
    if (_disposed) throw Error("a disposed web request cannot be sent");
    if (_sent) throw Error("a web request can be sent only once");
    _sent = true;
    _operation = std::make_shared<WebRequestOperation>(shared_from_this());
    // If Start fails, End moves _operation out and completes it; this copy still gives the caller
    // the finished operation.
    auto operation = _operation;
    if (_handler && _handler->AnswerLocally(_url)) {
        _answeredLocally = true;  // ends in the next frame's local step
    } else if (auto path = LocalPathOf(_url)) {
        _local = std::make_unique<LocalRead>();
        _local->path = *path;
        _local->read = std::async(std::launch::async, [path = *path] {
            LocalRead::Result result;
            result.bytes = ReadWholeFile(path, &result.error);
            return result;
        });
    } else {
        Start();
    }
    if (!isDone()) Detail::WebPump::Instance().Add(shared_from_this());
    return operation;
}

void WebRequest::Start() {
    auto transfer = std::make_unique<Transfer>();
    CURL* easy = curl_easy_init();
    if (!easy) return End(WebResult::ConnectionError, "the HTTP client could not start a transfer");
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, _url.c_str());
    // Read back in Step to tell which request a finished handle belongs to.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errors);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");  // loopback never goes through a proxy
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With a limit of 0 a redirect is not followed and its 3xx answer is the final one, which
    // FinishTransfer takes as success. Exceeding a limit above 0 ends in a connection error.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, _redirectLimit > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(_redirectLimit));
    Detail::AcceptEncodings(easy);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (_timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(_timeout) * 1000L);
    if (_method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        const std::string& body = _body ? *_body : std::string();
        // The size goes first: COPYPOSTFIELDS copies that many bytes, and without it would stop at
        // the first zero byte. A POST without a body sends 0 bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else if (_method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (_method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, _method.c_str());
    }
    for (const auto& [name, value] : _requestHeaders)
        transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
    // Without this the client would wait a second for a "100 Continue" before sending a POST body.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    // The unary plus turns the lambda into a plain function pointer, which a variadic call needs.
    // libcurl passes 1 as the first size, so the second is the byte count.
    curl_easy_setopt(
        easy, CURLOPT_HEADERFUNCTION, +[](char* data, std::size_t, std::size_t size, void* self) -> std::size_t {
            auto& request = *static_cast<WebRequest*>(self);
            std::string_view line = Trim(std::string_view(data, size));
            if (line.starts_with("HTTP/")) {  // a new answer: a redirect's or an interim one's headers go
                request._responseHeaders.clear();
                request._transfer->statusLine = std::string(line);
            } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
                // Split at the first colon only, so a value such as 10:30 keeps its own. The blank
                // line that ends the headers has no colon and is passed over.
                request._responseHeaders.emplace_back(std::string(Trim(line.substr(0, colon))),
                                                      std::string(Trim(line.substr(colon + 1))));
            }
            return size;
        });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t, std::size_t size, void* self) -> std::size_t {
            auto& request = *static_cast<WebRequest*>(self);
            Transfer& transfer = *request._transfer;
            try {
                if (!transfer.begun) {
                    curl_off_t length = -1;
                    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                    // An encoded body's declared length counts the encoded bytes, not those handed over.
                    if (length >= 0 && !Detail::IsEncoded(request._responseHeaders))
                        request._length = static_cast<std::uint64_t>(length);
                    transfer.begun = true;
                    if (request._handler) request._handler->Begin(request._length);
                }
                if (request._handler)
                    request._handler->Receive(ByteSpan(reinterpret_cast<const std::uint8_t*>(data), size));
                request._downloaded += size;
                return size;
            } catch (const std::exception& e) {
                // No exception may cross libcurl's C frames, so its text is kept for
                // FinishTransfer.
                transfer.handlerError = e.what();
                return 0;  // fails the transfer; the message is kept
            }
        });
    // Stored before the handle is added, as both callbacks reach the transfer through the request.
    _transfer = std::move(transfer);
    CURLM* multi = Detail::WebPump::Instance().multi();
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        _transfer->multi = multi;
        return;
    }
    _transfer.reset();
    End(WebResult::ConnectionError, "the HTTP client could not start a transfer");
}

void WebRequest::StepLocal() {
    if (_answeredLocally) {
        // The handler has taken the body in already.
        _responseCode = 200;
        try {
            _handler->Finish();
        } catch (const std::exception& e) {
            return End(WebResult::DataProcessingError, e.what());
        }
        return End(WebResult::Success, std::nullopt);
    }
    if (!_local) return End(WebResult::ConnectionError, "not a local path: " + _url);
    // On the fixed step a local read ends in the frame after sending, however long it takes.
    if (!Clock::Instance().fixedStep() && _local->read.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // The future gives its result once and is empty afterwards; on the fixed step this call waits
    // for the worker.
    LocalRead::Result read = _local->read.get();
    std::string path = std::move(_local->path);
    _local.reset();
    if (!read.bytes) return End(WebResult::ConnectionError, "Cannot read the file " + path + ": " + read.error);
    try {
        // The file comes as one piece: a 10-byte file gives Begin(10), one Receive of 10 bytes,
        // then Finish.
        _length = read.bytes->size();
        _downloaded = read.bytes->size();
        if (_handler) {
            _handler->Begin(_length);
            _handler->Receive(*read.bytes);
            _handler->Finish();
        }
    } catch (const std::exception& e) {
        return End(WebResult::DataProcessingError, e.what());
    }
    End(WebResult::Success, std::nullopt);
}

void WebRequest::UpdateProgress() {
    if (_operation) _operation->set_progress(downloadProgress());
}

// The order of the checks decides the result. A handler that threw made libcurl report a write
// error, so its own text must win before the transfer code is looked at; the status counts only
// when the transfer itself went well.
void WebRequest::FinishTransfer(int curlCode) {
    Transfer& transfer = *_transfer;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    _responseCode = status;
    auto code = static_cast<CURLcode>(curlCode);
    if (transfer.handlerError) return End(WebResult::DataProcessingError, transfer.handlerError);
    if (code != CURLE_OK) {
        std::string text = transfer.errors[0] ? transfer.errors : curl_easy_strerror(code);
        return End(WebResult::ConnectionError, text);
    }
    // Any body of such an answer has gone to the handler as well; End then calls its Fail. The
    // text is the status line, like "HTTP/1.1 404 Not Found", or "HTTP status 404" without one.
    if (status >= 400)
        return End(WebResult::ProtocolError,
                   transfer.statusLine.empty() ? "HTTP status " + std::to_string(status) : transfer.statusLine);
    try {
        // An empty body never reaches the write callback, so Begin is made up for here and still
        // comes before Finish.
        if (!transfer.begun && _handler) _handler->Begin(std::uint64_t{0});
        if (_handler) _handler->Finish();
    } catch (const std::exception& e) {
        return End(WebResult::DataProcessingError, e.what());
    }
    End(WebResult::Success, std::nullopt);
}

// The one way out of InProgress; the first call wins and later ones do nothing. The transfer goes
// first, so libcurl keeps no pointer to the request. Result, error and handler are settled before
// the operation completes, so whoever it resumes finds them final.
void WebRequest::End(WebResult result, std::optional<std::string> error) {
    if (isDone()) return;
    _transfer.reset();
    _local.reset();
    _result = result;
    _error = std::move(error);
    if (_handler) {
        if (result == WebResult::Success) {
            _handler->MarkDone();
        } else {
            _handler->Fail();
        }
    }
    auto operation = std::move(_operation);  // the operation holds the request: let go of it first
    if (operation) operation->Complete();
}

void WebRequest::Abort() {
    // Before sending this does nothing, and the request can still be sent.
    if (!_sent || isDone()) return;
    // End comes before Remove: it lets go of the operation's reference, and the pump's still holds
    // the request meanwhile.
    End(WebResult::ConnectionError, Aborted);
    Detail::WebPump::Instance().Remove(this);
}

void WebRequest::Dispose() {
    // Aborting first lets End tell the handler that it failed, before the reference is dropped.
    // After that the setters and SendWebRequest raise.
    Abort();
    _disposed = true;
    _handler.reset();
}

void DescribeWebRequest(TypeRegistry& types) {
    types.Enum<WebResult>("Tessel.WebResult")
        .Value("InProgress", WebResult::InProgress)
        .Value("Success", WebResult::Success)
        .Value("ConnectionError", WebResult::ConnectionError)
        .Value("ProtocolError", WebResult::ProtocolError)
        .Value("DataProcessingError", WebResult::DataProcessingError);
    types.Class<WebRequestOperation>("Tessel.WebRequestOperation")
        .Property<&WebRequestOperation::isDone>("isDone")
        .Property<&WebRequestOperation::progress>("progress")
        .Property<&WebRequestOperation::webRequest>("webRequest");
    // A function pointer carries no default arguments, so each shorter form of GetTexture and
    // GetBundle is registered as its own lambda.
    types.Class<WebRequest>("Tessel.WebRequest")
        .Constructor<std::string, std::string>()
        .Function<&WebRequest::Get>("Get")
        .Function<&WebRequest::Post>("Post")
        .Function<[](std::string url) { return WebRequest::GetTexture(std::move(url)); }>("GetTexture")
        .Function<&WebRequest::GetTexture>("GetTexture")
        .Function<[](std::string url) { return WebRequest::GetBundle(std::move(url)); }>("GetBundle")
        .Function<[](std::string url, std::int64_t version) { return WebRequest::GetBundle(std::move(url), version); }>(
            "GetBundle")
        .Function<&WebRequest::GetBundle>("GetBundle")
        .Property<&WebRequest::url, &WebRequest::set_url>("url")
        .Property<&WebRequest::method>("method")
        .Property<&WebRequest::downloadHandler, &WebRequest::set_downloadHandler>("downloadHandler")
        .Property<&WebRequest::timeout, &WebRequest::set_timeout>("timeout")
        .Property<&WebRequest::redirectLimit, &WebRequest::set_redirectLimit>("redirectLimit")
        .Method<&WebRequest::SetRequestHeader>("SetRequestHeader")
        .Method<&WebRequest::SendWebRequest>("SendWebRequest")
        .Method<&WebRequest::Abort>("Abort")
        .Method<&WebRequest::Dispose>("Dispose")
        .Property<&WebRequest::isDone>("isDone")
        .Property<&WebRequest::result>("result")
        .Property<&WebRequest::error>("error")
        .Property<&WebRequest::responseCode>("responseCode")
        .Property<&WebRequest::downloadProgress>("downloadProgress")
        .Property<&WebRequest::downloadedBytes>("downloadedBytes")
        .Method<&WebRequest::GetResponseHeader>("GetResponseHeader")
        .Method<[](WebRequest& self) {
            std::vector<std::vector<std::string>> headers;
            for (const auto& [name, value] : self.responseHeaders()) headers.push_back({name, value});
            return headers;
        }>("GetResponseHeaders");
}

}  // namespace Tessel
