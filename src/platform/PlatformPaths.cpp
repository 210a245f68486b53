#include "platform/PlatformPaths.h"

#include <mutex>

namespace Vesk::Plugins {

namespace {

struct Roots {
    std::mutex lock;
    std::string persistent = ".";
    std::string streaming = ".";
};

Roots& roots() {
    static Roots r;
    return r;
}

std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string PlatformPaths::PersistentDataPath() {
    std::lock_guard guard(roots().lock);
    return roots().persistent;
}

void PlatformPaths::SetPersistentDataPath(std::string path) {
    std::lock_guard guard(roots().lock);
    roots().persistent = WithoutTrailingSeparator(std::move(path));
}

std::string PlatformPaths::StreamingAssetsPath() {
    std::lock_guard guard(roots().lock);
    return roots().streaming;
}

void PlatformPaths::SetStreamingAssetsPath(std::string path) {
    std::lock_guard guard(roots().lock);
    roots().streaming = WithoutTrailingSeparator(std::move(path));
}

}  // namespace Vesk::Plugins
