#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "pack/BundleWriter.h"

namespace VeskPack {

/// Samples in -1..1, frames of `channels` interleaved, encoded as an Ogg Vorbis stream of
/// variable bit rate at the given quality (-0.1 to 1). The stream's serial number is fixed, so the
/// same samples always give the same bytes.
Tessel::Bytes EncodeOggVorbis(std::span<const float> samples, int channels, int rate, float quality = 0.5f);

/// Every uncompressed WAV file (PCM of 8, 16 or 24 bits, one to eight channels) becomes an Ogg
/// Vorbis file of the same stem, which the player reads as a sound; other files pass as they are.
/// Raises SourceError for a WAV file that is not such PCM or whose chunks overrun its bytes.
std::vector<SourceFile> ImportSounds(std::vector<SourceFile> files);

}  // namespace VeskPack
