#pragma once

#include <cstdint>
#include <string>

namespace Tessel {

/// The name of an HTTP status as one word, each word of its reason capitalised: 200 "OK", 404
/// "NotFound", 503 "ServiceUnavailable". A status without a standard name gives its number.
std::string HttpStatusName(std::int64_t status);

}  // namespace Tessel
