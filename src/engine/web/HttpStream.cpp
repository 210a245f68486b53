/*
 * Drives one libcurl transfer on the calling thread and hands out its body piece by piece. The
 * constructor sets up the request and pumps until the final headers are in, so an open stream
 * already has its status, headers and length. Body bytes gather in `pending`, some perhaps while
 * the headers are still awaited, and Read pumps again only when that is drained. Curl's callbacks
 * run inside Pump and write to the shared State, whose destructor frees the handles.
 */
#include "engine/web/HttpStream.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "engine/foundation/Error.h"
#include "engine/web/Curl.h"

namespace Tessel {

namespace {

using Steady = std::chrono::steady_clock;

// A header line arrives with its line ending, so the blank line that closes the headers becomes
// empty here. The casts matter because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// 304 is left out: it is a final answer, not a step to another URL.
bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// The transfer runs on the calling thread through a multi handle of its own, so that the body can be
// pulled chunk by chunk: the write callback only appends to `pending`, which Read drains.
struct HttpStream::State {
    std::string url;
    Options options;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;
    // Curl writes its message here during the transfer, so the buffer must outlive `easy`.
    char errors[CURL_ERROR_SIZE] = {};
    std::vector<std::uint8_t> pending;
    // Bytes of `pending` already handed out; never more than its size, and equal to it when all
    // are read.
    std::size_t pendingRead = 0;
    std::vector<Header> headers;
    std::string reason;
    long status = 0;
    curl_off_t length = -1;
    // The header callback sets `headersDone`, Pump sets `finished`, and Close sets `closed`.
    bool headersDone = false, finished = false, closed = false;
    CURLcode result = CURLE_OK;
    Steady::time_point lastBytes;

    // The easy handle leaves the multi handle before either is cleaned up. The header list goes
    // last because curl uses it without copying it. After Close `easy` is null and its part is
    // skipped.
    ~State() {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(requestHeaders);
    }

    [[noreturn]] void Fail(const std::string& why) const { throw Error(why + " (" + url + ")"); }

    /// Runs the transfer for at most `waitMs`; returns when something happened or the time is up.
    void Pump(int waitMs) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) Fail("the HTTP transfer broke");
        // If this step brought the last bytes and also ended the transfer, `finished` stays false
        // for now; the next call reads the completion message once those bytes are drained.
        if (!pending.empty() || finished) return;
        if (running) curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE) {
                finished = true;
                result = message->data.result;
            }
    }

    std::string FailureText() const {
        // Curl does not fill the buffer for every error, so the general text for the code stands
        // in.
        return errors[0] ? std::string(errors) : std::string(curl_easy_strerror(result));
    }
};

// When a later step throws, `_state` is already built, so its destructor releases whatever handles
// were made.
HttpStream::HttpStream(const std::string& url, const Options& options) : _state(std::make_unique<State>()) {
    Detail::InitCurl();
    State& s = *_state;
    s.url = url;
    s.options = options;
    s.multi = curl_multi_init();
    s.easy = curl_easy_init();
    if (!s.multi || !s.easy) s.Fail("the HTTP client could not start");
    curl_easy_setopt(s.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(s.easy, CURLOPT_ERRORBUFFER, s.errors);
    // Keeps curl from using signals for time-outs, which would not suit streams on several
    // threads.
    curl_easy_setopt(s.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(s.easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");  // loopback never goes through a proxy
    curl_easy_setopt(s.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(s.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(s.easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(s.easy, CURLOPT_MAXREDIRS, 16L);
    Detail::AcceptEncodings(s.easy);
    curl_easy_setopt(s.easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(s.easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Curl reads 0 as its own default time-out, hence the minimum of 1 ms.
    curl_easy_setopt(s.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, options.requestTimeoutMs)));
    if (options.method == "POST") {
        // The size must be set before the copy; without it curl would measure the body with strlen
        // and cut it at the first zero byte.
        curl_easy_setopt(s.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.body.size()));
        curl_easy_setopt(s.easy, CURLOPT_COPYPOSTFIELDS, options.body.c_str());
    } else if (options.method != "GET") {
        curl_easy_setopt(s.easy, CURLOPT_CUSTOMREQUEST, options.method.c_str());
    }
    // A body goes at once: no pause for the server's leave to send it.
    s.requestHeaders = curl_slist_append(s.requestHeaders, "Expect:");
    for (const auto& [name, value] : options.requestHeaders)
        s.requestHeaders = curl_slist_append(s.requestHeaders, (name + ": " + value).c_str());
    curl_easy_setopt(s.easy, CURLOPT_HTTPHEADER, s.requestHeaders);
    curl_easy_setopt(s.easy, CURLOPT_HEADERDATA, &s);
    // The plus turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
    // needs.
    curl_easy_setopt(
        s.easy, CURLOPT_HEADERFUNCTION, +[](char* data, std::size_t, std::size_t size, void* self) -> std::size_t {
            auto& state = *static_cast<State*>(self);
            std::string_view line = Trim(std::string_view(data, size));
            // Each answer in a redirect chain starts with a status line. Clearing here drops the
            // headers of a 301, so that only those of the answer after it remain.
            if (line.starts_with("HTTP/")) {
                state.headers.clear();
                state.reason.clear();
                auto first = line.find(' ');
                auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
                // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, which leaves "Not
                // Found"; "HTTP/2 200" has no second space and leaves the reason empty.
                if (second != std::string_view::npos) state.reason = std::string(Trim(line.substr(second + 1)));
            } else if (line.empty()) {
                long status = 0;
                curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
                // Interim answers and redirects that are followed have headers of their own; wait past them.
                if (status >= 200 && !IsRedirect(status)) {
                    state.status = status;
                    state.headersDone = true;
                }
            } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
                // Splitting at the first colon keeps later ones in the value, as in a Location
                // URL.
                state.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                           std::string(Trim(line.substr(colon + 1))));
            }
            return size;
        });
    curl_easy_setopt(s.easy, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(
        s.easy, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t, std::size_t size, void* self) -> std::size_t {
            auto& state = *static_cast<State*>(self);
            state.pending.insert(state.pending.end(), data, data + size);
            // Any other count would make curl abort the transfer.
            return size;
        });
    if (curl_multi_add_handle(s.multi, s.easy) != CURLM_OK) s.Fail("the HTTP client could not start");

    // One deadline covers name lookup, connecting, redirects and the wait for headers.
    auto deadline = Steady::now() + std::chrono::milliseconds(options.requestTimeoutMs);
    while (!s.headersDone && !s.finished) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        if (left <= 0) s.Fail("the request timed out after " + std::to_string(options.requestTimeoutMs) + " ms");
        s.Pump(static_cast<int>(std::min<long long>(left, 100)));
    }
    if (!s.headersDone) {  // ended before an answer: a transport failure
        if (s.result != CURLE_OK) s.Fail(s.FailureText());
        s.Fail("the server sent no answer");
    }
    if (s.status >= 400) s.Fail("the server answered " + std::to_string(s.status) + " " + s.reason);
    // Curl gives -1 when the server declared no length.
    curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &s.length);
    if (Detail::IsEncoded(s.headers)) s.length = -1;  // the decoded body is as long as it turns out
    s.lastBytes = Steady::now();
}

HttpStream::~HttpStream() = default;

std::int64_t HttpStream::status() const {
    return _state->status;
}

const std::string& HttpStream::reason() const {
    return _state->reason;
}

const std::vector<HttpStream::Header>& HttpStream::headers() const {
    return _state->headers;
}

std::int64_t HttpStream::contentLength() const {
    return _state->length;
}

std::size_t HttpStream::Read(std::span<std::uint8_t> buffer) {
    State& s = *_state;
    if (s.closed || buffer.empty()) return 0;
    // The time-out counts only time spent waiting here: a reader that paused between calls has not
    // been kept waiting, and the bytes it did not ask for are still on their way.
    const Steady::time_point called = Steady::now();
    if (s.lastBytes < called) s.lastBytes = called;
    while (s.pendingRead == s.pending.size()) {
        s.pending.clear();
        s.pendingRead = 0;
        if (s.finished) {
            // Reached only with `pending` drained, so bytes that came before a break are still
            // handed out first.
            if (s.result != CURLE_OK) s.Fail("the body could not be read: " + s.FailureText());
            return 0;
        }
        auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - s.lastBytes).count();
        if (quiet >= s.options.readTimeoutMs)
            s.Fail("no bytes came for " + std::to_string(s.options.readTimeoutMs) + " ms");
        // `quiet` is below the limit here, so the wait is positive: with a limit of 10000 and 9950
        // ms gone it is 50 ms.
        s.Pump(static_cast<int>(std::min<long long>(s.options.readTimeoutMs - quiet, 100)));
        if (!s.pending.empty()) s.lastBytes = Steady::now();
    }
    // With 16384 bytes pending and a buffer of 4096, four calls are served before the next pump.
    std::size_t n = std::min(buffer.size(), s.pending.size() - s.pendingRead);
    std::memcpy(buffer.data(), s.pending.data() + s.pendingRead, n);
    s.pendingRead += n;
    return n;
}

void HttpStream::Close() {
    State& s = *_state;
    if (s.closed) return;
    // Status, reason and headers stay readable, as they live in the State; the multi handle stays
    // until its destructor.
    s.closed = true;
    curl_multi_remove_handle(s.multi, s.easy);
    curl_easy_cleanup(s.easy);
    s.easy = nullptr;
}

}  // namespace Tessel
