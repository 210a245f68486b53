/*
 * Builds WAV files in memory, packs them with PackBundle and checks both what comes out and what
 * is refused. Good input is read back through BundleData and decoded as Ogg Vorbis, so the whole
 * way from source samples to playable clip is covered. Bad input is made by asking the same WAV
 * builder for another format or by damaging its bytes, and must raise a SourceError that names the
 * file and the reason.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/BundleData.h"
#include "engine/audio/AudioClip.h"
#include "pack/BundleWriter.h"

using namespace VeskPack;
using Tessel::Bytes;

namespace {

// WAV numbers are little-endian: 0x12345678 is written as 78 56 34 12.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

/// A PCM WAV file of a 440 Hz sine at half strength, with an unknown chunk before the samples as
/// sound editors write them.
Bytes Wav(int channels, int rate, int bits, int frames, std::uint16_t format = 1) {
    Bytes data;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double s = 0.5 * std::sin(6.283185307 * 440 * i / rate);
            // In WAV, 8-bit samples are unsigned with silence at 128, while wider ones are signed
            // and stored low byte first. The 24-bit scale 8388607 is 2^23 - 1.
            if (bits == 8) {
                data.push_back(static_cast<std::uint8_t>(128 + std::lround(s * 127)));
            } else {
                const auto v = static_cast<std::int32_t>(std::lround(s * (bits == 16 ? 32767 : 8388607)));
                for (int k = 0; k < bits / 8; ++k) data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
            }
        }
    Bytes b;
    for (char c : std::string("RIFF")) b.push_back(static_cast<std::uint8_t>(c));
    // Counts all that follows this field: "WAVE" (4), the fmt chunk (8 + 16), the LIST chunk (8 +
    // 3 + 1 for padding), the data header (8) and the samples. 200 bytes of samples give 248.
    Put32(b, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + 3 + 1 + 8 + data.size()));
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, 16);
    Put16(b, format);
    Put16(b, static_cast<std::uint16_t>(channels));
    Put32(b, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: mono 16-bit sound at 22050 Hz gives 44100 and 2.
    Put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(b, static_cast<std::uint16_t>(bits));
    for (char c : std::string("LIST")) b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, 3);  // an odd size, padded to an even one
    b.insert(b.end(), {'a', 'b', 'c', 0});
    for (char c : std::string("data")) b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace

TEST(SoundImport, AWavFileBecomesASoundThePlayerDecodes) {
    for (const auto& [channels, bits] : {std::pair{1, 16}, {2, 8}, {1, 24}}) {
        const PackedBundle packed = PackBundle("s.ab", {{"sfx/Step.wav", Wav(channels, 22050, bits, 5512)}});
        // The asset's name drops the extension, while the entry inside the bundle ends in .ogg
        // because the samples have been re-encoded.
        ASSERT_EQ(packed.assets, std::vector<std::string>{"sfx/Step"});
        auto data = Tessel::BundleData::Read(packed.bytes, "s.ab");
        Tessel::Ref<Tessel::AudioClip> clip = Tessel::AudioClip::FromOggVorbis(data->ReadEntry("sfx/Step.ogg"));
        EXPECT_EQ(clip->channels(), channels);
        EXPECT_EQ(clip->frequency(), 22050);
        // 5512 frames are a quarter of a second. Vorbis is lossy, so length and peak are compared
        // with a tolerance instead of exactly.
        EXPECT_NEAR(clip->samples(), 5512, 2) << bits;
        float peak = 0;
        for (float s : *clip->data()) peak = std::max(peak, std::abs(s));
        EXPECT_NEAR(peak, 0.5f, 0.05f) << channels << " channels of " << bits << " bits";
        // The same samples pack to the same bytes.
        EXPECT_EQ(PackBundle("s.ab", {{"sfx/Step.wav", Wav(channels, 22050, bits, 5512)}}).bytes, packed.bytes);
    }
}

TEST(SoundImport, RefusesWhatIsNotPlainPcmOrOverrunsItsBytes) {
    Bytes cut = Wav(1, 22050, 16, 100);
    // Takes 20 bytes of samples away but leaves the header alone: it still claims 200 bytes where
    // 180 remain.
    cut.resize(cut.size() - 20);
    Bytes split = Wav(2, 22050, 16, 100);
    // The samples take 100 * 2 * 2 = 400 bytes, and the 4-byte size field sits right before them.
    // Its two low bytes are overwritten; the upper two are already 0. At 4 bytes a frame, 198 is
    // no whole number of frames.
    split[split.size() - 400 - 4] = 198;  // the data chunk says 198 bytes: 49.5 frames
    split[split.size() - 400 - 3] = 0;
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"no header", Tessel::ToBytes("not a sound at all"), "RIFF"},
        {"floating point samples", Wav(1, 22050, 32, 100, 3), "PCM"},
        {"a data chunk past the end", cut, "past the end"},
        {"half a frame", split, "whole frames"},
    };
    for (const auto& c : cases) {
        try {
            // Reaching the next line means nothing was thrown, which is the failure. An exception
            // of another type isn't caught here and fails the test as well.
            PackBundle("s.ab", {{"Step.wav", c.bytes}});
            ADD_FAILURE() << c.what << " was packed";
        } catch (const SourceError& e) {
            EXPECT_EQ(e.file(), "Step.wav") << c.what;
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.what << ": " << e.reason();
        }
    }
}
