// PNG and JPEG files from outside: each decodes whole within the size limits or raises, and what
// decodes encodes again and reads back the same size.
#include <cstdint>
#include <cstdlib>

#include "engine/render/ImageCodec.h"

using namespace Tessel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodedImage image;
    try {
        image = DecodeImage(std::span(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > MaxImageSide || image.height > MaxImageSide ||
        static_cast<std::int64_t>(image.width) * image.height > MaxImagePixels ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        std::abort();
    if (static_cast<std::int64_t>(image.width) * image.height <= 256 * 256) {
        const auto again = DecodeImage(EncodePng(image));
        if (again.width != image.width || again.height != image.height || again.rgba != image.rgba) std::abort();
    }
    return 0;
}
