/*
 * Turns PNG and JPEG bytes into tightly packed RGBA pixels and back. Decoding picks the codec from
 * the leading bytes, reads the header, passes the size through CheckSize and only then allocates
 * the pixels. Encoding goes through CheckImage first, as the libraries read width x height x 4
 * bytes from a bare pointer. Failures leave as exceptions, so what a library holds has to be
 * released on those paths too.
 */
#include "engine/render/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>

#include "engine/foundation/Error.h"

namespace Tessel {

namespace {

// Both limits count: 8192 x 2048 is exactly 16,777,216 pixels and passes, while 8192 x 8192 keeps
// to the side limit but is refused for its total. The 64-bit parameters take libpng's unsigned
// sizes without wrapping.
void CheckSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > MaxImageSide || height > MaxImageSide || width * height > MaxImagePixels)
        throw DataError("an image of " + std::to_string(width) + " x " + std::to_string(height) + " is not accepted");
}

DecodedImage DecodePng(std::span<const std::uint8_t> bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    // libpng's simplified API refuses a png_image that is not zeroed and stamped with this
    // version.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw DataError(std::string("a corrupt PNG image: ") + png.message);
    // A successful begin leaves read state inside `png`, which has no destructor, so it is freed
    // by hand before the exception goes on.
    try {
        CheckSize(png.width, png.height);
    } catch (const std::exception&) {
        png_image_free(&png);
        throw;
    }
    // Set after begin, which fills in the file's own format; finish then converts whatever the
    // file holds to 8-bit RGBA, and PNG_IMAGE_SIZE counts four bytes a pixel.
    png.format = PNG_FORMAT_RGBA;
    DecodedImage image;
    image.width = static_cast<std::int32_t>(png.width);
    image.height = static_cast<std::int32_t>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        throw DataError("a corrupt PNG image: " + message);
    }
    return image;
}

// Destroys the TurboJPEG handle on every way out, throws included. Keep one owner for each handle:
// a copy would destroy it twice.
struct JpegHandle {
    tjhandle handle;
    ~JpegHandle() {
        if (handle) tjDestroy(handle);
    }
};

DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes) {
    JpegHandle tj{tjInitDecompress()};
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    auto* data = const_cast<unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(tj.handle, data, size, &width, &height, &subsampling, &colourspace) != 0)
        throw DataError(std::string("a corrupt JPEG image: ") + tjGetErrorStr2(tj.handle));
    CheckSize(width, height);
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // TJFLAG_STOPONWARNING turns damage the library would otherwise patch over, such as data that
    // ends early, into an error. JPEG has no alpha, so TJPF_RGBA fills it with 255. Pitch 0 means
    // rows without padding.
    if (tjDecompress2(tj.handle, data, size, image.rgba.data(), width, 0, height, TJPF_RGBA, TJFLAG_STOPONWARNING) != 0)
        throw DataError(std::string("a corrupt JPEG image: ") + tjGetErrorStr2(tj.handle));
    return image;
}

void CheckImage(const DecodedImage& image) {
    CheckSize(image.width, image.height);
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        throw ArgumentError("the pixels do not match the image's size");
}

}  // namespace

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t pngMagic[] = {0x89, 'P', 'N', 'G'};
    // The length is tested before the bytes are read, so empty or very short input falls through
    // to the DataError.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), pngMagic, 4) == 0) return DecodePng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpeg(bytes);
    throw DataError("the bytes are neither a PNG nor a JPEG image");
}

std::vector<std::uint8_t> EncodePng(const DecodedImage& image) {
    CheckImage(image);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no memory given, this call only reports the size needed; the second call writes the
    // file.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr))
        throw Error(std::string("cannot write a PNG image: ") + png.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr))
        throw Error(std::string("cannot write a PNG image: ") + png.message);
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const DecodedImage& image, int quality) {
    CheckImage(image);
    JpegHandle tj{tjInitCompress()};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A null buffer makes TurboJPEG allocate one, hence tjFree below. Quality is clamped rather
    // than refused: 0 becomes 1 and 250 becomes 100. TJSAMP_420 stores colour at half resolution
    // both ways, and alpha is dropped.
    if (tjCompress2(tj.handle, image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &buffer, &size, TJSAMP_420,
                    quality < 1     ? 1
                    : quality > 100 ? 100
                                    : quality,
                    0) != 0)
        throw Error(std::string("cannot write a JPEG image: ") + tjGetErrorStr2(tj.handle));
    std::vector<std::uint8_t> out(buffer, buffer + size);
    tjFree(buffer);
    return out;
}

}  // namespace Tessel
