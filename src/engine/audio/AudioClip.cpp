#include "engine/audio/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdlib>
#include <limits>

#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

AudioClip* AudioClip::FromOggVorbis(ByteSpan bytes, std::string name) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw DataError("an Ogg Vorbis clip is empty or too large");
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &decoded);
    std::unique_ptr<short, decltype(&std::free)> owned(decoded, &std::free);
    if (frames < 0 || !decoded || channels < 1 || rate < 1) throw DataError("the bytes are not an Ogg Vorbis stream");
    auto data =
        std::make_shared<std::vector<float>>(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < data->size(); ++i) (*data)[i] = static_cast<float>(decoded[i]) / 32768.0f;
    auto* clip = Object::New<AudioClip>(std::move(data), channels, rate);
    clip->set_name(std::move(name));
    return clip;
}

AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, std::int32_t channels,
                             std::int32_t frequency) {
    if (channels < 1 || frequency < 1 || samples.size() % static_cast<std::size_t>(channels) != 0)
        throw ArgumentError("a clip needs whole frames of at least one channel at a positive frequency");
    auto* clip =
        Object::New<AudioClip>(std::make_shared<const std::vector<float>>(std::move(samples)), channels, frequency);
    clip->set_name(std::move(name));
    return clip;
}

void DescribeAudioClip(TypeRegistry& types) {
    types.Class<AudioClip>("Tessel.AudioClip")
        .Base<Object>()
        .Function<[](const Bytes& bytes) { return AudioClip::FromOggVorbis(bytes); }>("FromOggVorbis")
        .Function<[](const std::string& name, std::vector<float> samples, std::int32_t channels,
                     std::int32_t frequency) {
            return AudioClip::Create(name, std::move(samples), channels, frequency);
        }>("Create")
        .Property<&AudioClip::channels>("channels")
        .Property<&AudioClip::frequency>("frequency")
        .Property<&AudioClip::samples>("samples")
        .Property<&AudioClip::length>("length");
}

}  // namespace Tessel
