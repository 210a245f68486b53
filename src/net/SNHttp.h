#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vesk::VeskEngine::Base {

/// The few blocking HTTP requests of the address tools and the port-mapping client, made with the
/// engine's streamed client. Blocks the calling thread; safe from any thread.
class SNHttp {
public:
    struct Request {
        std::string method = "GET";
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        int timeoutMs = 10000;  // to the answer, and then between pieces of the body
    };

    /// The whole response body read in pieces of 2048 bytes, each taken as ASCII (any byte above
    /// 127 becomes '?'), or none when the request failed or the server answered 400 or more.
    static std::optional<std::string> Perform(const Request& request);
};

}  // namespace Vesk::VeskEngine::Base
