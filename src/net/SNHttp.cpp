/*
 * Keeps one installed fetch function behind a lock and turns its standard exceptions into an empty
 * result.
 */
#include "net/SNHttp.h"

#include <mutex>

namespace Vesk::VeskEngine::Base {

namespace {

std::mutex fetchLock;
SNHttp::Fetch installed;

}  // namespace

void SNHttp::SetFetch(Fetch fetch) {
    std::lock_guard guard(fetchLock);
    installed = std::move(fetch);
}

std::optional<std::string> SNHttp::Perform(const Request& request) {
    Fetch fetch;
    {
        std::lock_guard guard(fetchLock);
        // Copied so that the blocking request runs without holding the lock.
        fetch = installed;
    }
    if (!fetch) return std::nullopt;
    try {
        return fetch(request);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace Vesk::VeskEngine::Base
