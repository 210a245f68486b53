#include "engine/web/Curl.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/foundation/Error.h"

namespace Tessel::Detail {

void InitCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw Error("the HTTP client could not start");
    });
}

}  // namespace Tessel::Detail
