#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Tessel {

/// A blocking HTTP request (a GET unless the options say otherwise) whose body is read in chunks,
/// for worker threads that stream a download to disk or wait for a short answer. Opening waits for the answer's status
/// and headers, at most `requestTimeoutMs` (connecting included); each read then waits at most `readTimeoutMs` for the
/// next bytes. Only HTTP and HTTPS, redirects included; certificates are verified. Every failure raises Tessel::Error
/// with a message that names the URL: no connection, a time-out, an answer of status 400 or more, a body cut short. One
/// stream belongs to one thread at a time; streams on different threads are independent.
class HttpStream {
public:
    using Header = std::pair<std::string, std::string>;
    struct Options {
        std::int32_t requestTimeoutMs = 5000;
        std::int32_t readTimeoutMs = 10000;
        std::string method = "GET";            // "POST" sends `body`; any other is sent as given
        std::vector<Header> requestHeaders{};  // replace the client's own headers of the same name
        std::string body{};
    };

    HttpStream(const std::string& url, const Options& options);
    explicit HttpStream(const std::string& url) : HttpStream(url, Options{}) {}
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    std::int64_t status() const;
    /// The reason phrase of the status line ("OK", "Not Found"), empty when the server gave none.
    const std::string& reason() const;
    /// The answer's headers in the order the server sent them.
    const std::vector<Header>& headers() const;
    /// The declared body length, or -1.
    std::int64_t contentLength() const;

    /// Fills the front of `buffer` with the next bytes of the body and returns how many; 0 at the end
    /// of the body. Raises on a stall longer than the read time-out and on a broken transfer.
    std::size_t Read(std::span<std::uint8_t> buffer);
    /// Ends the transfer and releases the connection; reading afterwards returns 0.
    void Close();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace Tessel
