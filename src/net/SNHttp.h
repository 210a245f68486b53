#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vesk::VeskEngine::Base {

/// The few blocking HTTP requests of the address tools and the port-mapping client. The program
/// installs the web client here at start-up; until it does, every request fails. Any thread.
class SNHttp {
public:
    struct Request {
        std::string method = "GET";
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        int timeoutMs = 10000;
    };
    /// The whole response body, or none when the request failed.
    using Fetch = std::function<std::optional<std::string>(const Request&)>;

    static void SetFetch(Fetch fetch);
    static std::optional<std::string> Perform(const Request& request);
};

}  // namespace Vesk::VeskEngine::Base
