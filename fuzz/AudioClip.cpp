// Ogg Vorbis streams from outside: each decodes or raises.
#include <cstdint>

#include "engine/audio/AudioClip.h"

using namespace Tessel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Object::DestroyImmediate(AudioClip::FromOggVorbis(ByteSpan(data, size)));
    } catch (const std::exception&) {
    }
    return 0;
}
