#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Tessel {

/// Pixels in rows of red, green, blue and alpha bytes, the first row at the top as files keep them.
struct DecodedImage {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

/// PNG and JPEG, both ways. Decoding raises DataError for a corrupt file, an unknown kind, or a
/// picture larger than MaxImageSide on a side or MaxImagePixels in all, before anything that size
/// is allocated.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodePng(const DecodedImage& image);
/// quality 1..100.
std::vector<std::uint8_t> EncodeJpeg(const DecodedImage& image, int quality = 75);

inline constexpr std::int32_t MaxImageSide = 8192;
inline constexpr std::int64_t MaxImagePixels = 4096LL * 4096LL;

}  // namespace Tessel
