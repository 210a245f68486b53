/*
 * Holds the libcurl steps that the web code shares: starting the library, asking for compressed
 * bodies, and telling from an answer's headers whether one came.
 */
#include "engine/web/Curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

#include "engine/foundation/Error.h"

namespace Tessel::Detail {

void InitCurl() {
    static std::once_flag once;
    // A throw leaves the flag unset, so the next caller tries the initialisation again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw Error("the HTTP client could not start");
    });
}

void AcceptEncodings(void* easy) {
    curl_easy_setopt(static_cast<CURL*>(easy), CURLOPT_ACCEPT_ENCODING, "");  // "": all it knows
}

bool IsEncoded(const std::vector<std::pair<std::string, std::string>>& headers) {
    const auto same = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };
    // Names and values compare without case: "content-encoding: gzip" counts, "Identity" or an
    // empty value does not.
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
        return same(header.first, "Content-Encoding") && !header.second.empty() && !same(header.second, "identity");
    });
}

}  // namespace Tessel::Detail
