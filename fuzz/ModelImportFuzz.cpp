// Models from outside, as the packer reads them: a glTF text or a binary glTF, beside a buffer file.
// Either they pack or they raise; nothing they say is trusted.
#include <cstdint>
#include <exception>

#include "pack/BundleWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool binary = data[0] & 1;
    Tessel::Bytes model(data + 1, data + size);
    Tessel::Bytes buffer(64, 0);
    try {
        VeskPack::PackBundle("m.ab", {{binary ? "m/Walker.glb" : "m/Walker.gltf", model}, {"m/Walker.bin", buffer}});
    } catch (const std::exception&) {
    }
    return 0;
}
