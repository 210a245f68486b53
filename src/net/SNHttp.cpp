#include "net/SNHttp.h"

#include <array>
#include <cstdint>
#include <exception>

#include "engine/web/HttpStream.h"

namespace Vesk::VeskEngine::Base {

std::optional<std::string> SNHttp::Perform(const Request& request) {
    Tessel::HttpStream::Options options;
    options.requestTimeoutMs = request.timeoutMs;
    options.readTimeoutMs = request.timeoutMs;
    options.method = request.method;
    options.requestHeaders = request.headers;
    options.body = request.body;
    try {
        Tessel::HttpStream stream(request.url, options);
        std::string text;
        std::array<std::uint8_t, 2048> piece{};
        while (const std::size_t n = stream.Read(piece))
            for (std::size_t i = 0; i < n; ++i) text += piece[i] < 0x80 ? static_cast<char>(piece[i]) : '?';
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace Vesk::VeskEngine::Base
