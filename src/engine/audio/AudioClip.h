#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/reflect/Object.h"

namespace Tessel {

class TypeRegistry;

/// Decoded sound: frames of one or more interleaved channels at a frequency, as floats in -1..1.
/// The samples are shared with whatever plays them and never change. Main thread only.
class AudioClip : public Object {
public:
    /// Decodes an Ogg Vorbis stream; raises DataError for bytes that are not one.
    static AudioClip* FromOggVorbis(ByteSpan bytes, std::string name = {});
    /// A clip of given samples; raises ArgumentError for 0 channels, a frequency below 1 or a
    /// sample count that is not whole frames.
    static AudioClip* Create(std::string name, std::vector<float> samples, std::int32_t channels,
                             std::int32_t frequency);

    std::int32_t channels() const { return _channels; }
    std::int32_t frequency() const { return _frequency; }
    /// Frames, that is samples per channel.
    std::int32_t samples() const {
        return static_cast<std::int32_t>(_data->size() / static_cast<std::size_t>(_channels));
    }
    float length() const { return static_cast<float>(samples()) / static_cast<float>(_frequency); }
    const std::shared_ptr<const std::vector<float>>& data() const { return _data; }

    AudioClip(std::shared_ptr<const std::vector<float>> data, std::int32_t channels, std::int32_t frequency)
        : _data(std::move(data)), _channels(channels), _frequency(frequency) {}

private:
    std::shared_ptr<const std::vector<float>> _data;
    std::int32_t _channels = 1, _frequency = 44100;
};

void DescribeAudioClip(TypeRegistry& types);

}  // namespace Tessel
