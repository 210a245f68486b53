#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/render/ImageCodec.h"
#include "platform/WebTest.h"

namespace VeskTest {

/// A scratch folder with a stand-in server on loopback; head images are served from "srv/heads".
struct HeadTest : PlatformWebTest {
    HeadTest() { std::filesystem::create_directories(headsDir()); }

    std::filesystem::path headsDir() const { return scratch.path() / "srv" / "heads"; }
    std::string cacheDir() const { return (scratch.path() / "cache").string(); }

    /// A picture of one colour, as PNG bytes.
    static std::string Png(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        Tessel::DecodedImage image{w, h, {}};
        for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, a});
        const auto bytes = Tessel::EncodePng(image);
        return {bytes.begin(), bytes.end()};
    }

    /// Sets a file's last access time, in seconds since the epoch.
    static void SetAccessTime(const std::string& path, long seconds) {
        const timespec times[2] = {{seconds, 0}, {0, UTIME_OMIT}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
};

}  // namespace VeskTest
