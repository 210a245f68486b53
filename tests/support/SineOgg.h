#pragma once

#include <cmath>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "pack/SoundImport.h"

namespace VeskTest {

/// An Ogg Vorbis stream of a sine wave on every channel, made with the packer's encoder.
inline Tessel::Bytes EncodeSine(int channels, int rate, float seconds, float hz, float amplitude) {
    const int frames = static_cast<int>(seconds * static_cast<float>(rate));
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(rate)));
    return VeskPack::EncodeOggVorbis(samples, channels, rate);
}

}  // namespace VeskTest
