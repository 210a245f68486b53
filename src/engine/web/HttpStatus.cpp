/*
 * Turns a status number into a name by searching a constant table, and falls back to the number's
 * digits.
 */
#include "engine/web/HttpStatus.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Tessel {

namespace {

// The size must equal the number of rows. Too small does not compile; too large leaves a row of
// status 0 with a null name, from which a lookup of 0 would build a string. The search is linear,
// so the order of rows does not affect results, but of two rows with one status only the first is
// found.
constexpr std::array<std::pair<std::int64_t, const char*>, 46> Names{{
    {100, "Continue"},
    {101, "SwitchingProtocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "NonAuthoritativeInformation"},
    {204, "NoContent"},
    {205, "ResetContent"},
    {206, "PartialContent"},
    {300, "MultipleChoices"},
    {301, "MovedPermanently"},
    {302, "Found"},
    {303, "SeeOther"},
    {304, "NotModified"},
    {305, "UseProxy"},
    {306, "Unused"},
    {307, "TemporaryRedirect"},
    {308, "PermanentRedirect"},
    {400, "BadRequest"},
    {401, "Unauthorized"},
    {402, "PaymentRequired"},
    {403, "Forbidden"},
    {404, "NotFound"},
    {405, "MethodNotAllowed"},
    {406, "NotAcceptable"},
    {407, "ProxyAuthenticationRequired"},
    {408, "RequestTimeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "LengthRequired"},
    {412, "PreconditionFailed"},
    {413, "RequestEntityTooLarge"},
    {414, "RequestUriTooLong"},
    {415, "UnsupportedMediaType"},
    {416, "RequestedRangeNotSatisfiable"},
    {417, "ExpectationFailed"},
    {421, "MisdirectedRequest"},
    {426, "UpgradeRequired"},
    {429, "TooManyRequests"},
    {500, "InternalServerError"},
    {501, "NotImplemented"},
    {502, "BadGateway"},
    {503, "ServiceUnavailable"},
    {504, "GatewayTimeout"},
    {505, "HttpVersionNotSupported"},
    {511, "NetworkAuthenticationRequired"},
}};

}  // namespace

std::string HttpStatusName(std::int64_t status) {
    auto it = std::ranges::find(Names, status, &std::pair<std::int64_t, const char*>::first);
    // 404 gives "NotFound"; 422 has no row and gives "422".
    return it == Names.end() ? std::to_string(status) : it->second;
}

}  // namespace Tessel
