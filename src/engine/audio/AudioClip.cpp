/*
 * Turns Ogg Vorbis bytes, or samples the caller already has, into a clip of interleaved floats.
 * For the decoder, a small memory stream takes the place of a file: libvorbisfile pulls bytes
 * through its callbacks while the loop in FromOggVorbis gathers frames until the stream ends. The
 * finished vector moves into shared ownership, so the sound is not copied again for the clip. Bad
 * input leaves by exception before a clip is made.
 */
#include "engine/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

namespace {

/// Reads an Ogg stream from memory for the decoder.
struct MemoryStream {
    ByteSpan bytes;
    std::size_t at = 0;

    static std::size_t Read(void* into, std::size_t size, std::size_t count, void* self) {
        auto& m = *static_cast<MemoryStream*>(self);
        if (size == 0) return 0;
        // Hands over whole items only, as fread does: with 10 bytes left and a size of 4, n is at
        // most 2 and the last 2 bytes stay unread. At the end n is 0, which tells the decoder that
        // the data is over.
        std::size_t n = std::min(count, (m.bytes.size() - m.at) / size);
        std::memcpy(into, m.bytes.data() + m.at, n * size);
        m.at += n * size;
        return n;
    }
    static int Seek(void* self, ogg_int64_t offset, int whence) {
        auto& m = *static_cast<MemoryStream*>(self);
        ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m.at)
                                                : static_cast<ogg_int64_t>(m.bytes.size());
        ogg_int64_t to = base + offset;
        // The end itself is allowed, since the decoder seeks there to measure the stream. Refusing
        // anything outside keeps `at` within the bytes, so the subtraction in Read cannot wrap
        // round.
        if (to < 0 || to > static_cast<ogg_int64_t>(m.bytes.size())) return -1;
        m.at = static_cast<std::size_t>(to);
        return 0;
    }
    static long Tell(void* self) { return static_cast<long>(static_cast<MemoryStream*>(self)->at); }
};

}  // namespace

AudioClip* AudioClip::FromOggVorbis(ByteSpan bytes, std::string name) {
    if (bytes.empty()) throw DataError("an Ogg Vorbis clip is empty");
    MemoryStream memory{bytes};
    OggVorbis_File file;
    // There is no close callback because the stream sits on this function's stack and only borrows
    // the bytes.
    ov_callbacks callbacks{&MemoryStream::Read, &MemoryStream::Seek, nullptr, &MemoryStream::Tell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
        throw DataError("the bytes are not an Ogg Vorbis stream");
    // From here on the decoder's own memory is freed on every way out, including the throws below.
    std::unique_ptr<OggVorbis_File, decltype(&ov_clear)> open(&file, &ov_clear);
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1 || info->rate > 192000)
        throw DataError("an Ogg Vorbis stream has an impossible layout");
    const int channels = info->channels;
    // Half an hour of sound at the most: a damaged stream cannot ask for more memory than that.
    const std::size_t limit = 1800ull * static_cast<std::size_t>(info->rate) * static_cast<std::size_t>(channels);
    auto data = std::make_shared<std::vector<float>>();
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long frames = ov_read_float(&file, &pcm, 4096, &section);
        // OV_HOLE is itself negative, so it has to be tested before the general error check.
        if (frames == OV_HOLE) continue;  // a gap in the stream: go on after it
        if (frames < 0) throw DataError("an Ogg Vorbis stream is damaged");
        if (frames == 0) break;
        // A chained stream can start a new section with another layout. The interleaving and the
        // sample limit both rest on the first channel count, so a change is refused.
        if (const vorbis_info* now = ov_info(&file, section); !now || now->channels != channels)
            throw DataError("an Ogg Vorbis stream changes its channels");
        // The decoder gives one array per channel; this weaves them into frames, so stereo becomes
        // left, right, left, right.
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) {
                float x = pcm[c][f];
                // NaN would pass through clamp unchanged, so anything not finite becomes silence
                // first.
                data->push_back(std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f);
            }
        if (data->size() > limit) throw DataError("an Ogg Vorbis stream is longer than half an hour");
    }
    if (data->empty()) throw DataError("an Ogg Vorbis stream holds no sound");
    auto* clip = Object::New<AudioClip>(std::move(data), channels, static_cast<std::int32_t>(info->rate));
    clip->set_name(std::move(name));
    return clip;
}

AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, std::int32_t channels,
                             std::int32_t frequency) {
    // The channel check comes first because the remainder divides by it. Five samples in two
    // channels are refused, while an empty vector passes as zero frames.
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
