/*
 * Turns the WAV files of a bundle into Ogg Vorbis and leaves other files alone. ReadWav walks the
 * chunks and yields interleaved floats with their channel count and rate, which EncodeOggVorbis
 * feeds block by block through libvorbis into Ogg pages held in memory. A sound that cannot be
 * read or encoded stops the import with an error naming its path.
 */
#include "pack/SoundImport.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>

namespace VeskPack {

namespace {

bool IsWav(const std::string& path) {
    if (path.size() < 5) return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".wav";
}

// Little-endian, as WAV stores its numbers: 44 AC 00 00 in hexadecimal is 44100. The caller must
// know that all four bytes exist.
std::uint32_t U32(const Tessel::Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const Tessel::Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

/// The samples of a PCM WAV file, as floats in -1..1.
std::vector<float> ReadWav(const SourceFile& file, int& channels, int& rate) {
    const Tessel::Bytes& b = file.content;
    auto fail = [&file](const std::string& reason) { throw SourceError(file.path, reason); };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        fail("not a WAV file: no RIFF WAVE header");
    int bits = 0;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at),
                             b.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        const std::uint64_t size = U32(b, at + 4);
        at += 8;
        // Comparing with the bytes left, rather than adding size to the position, cannot overflow.
        // All reads inside the chunk rely on this check.
        if (size > b.size() - at) fail("a WAV chunk runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16) fail("a WAV format chunk is too short");
            if (U16(b, at) != 1) fail("a WAV file that is not plain PCM");
            channels = U16(b, at + 2);
            rate = static_cast<int>(U32(b, at + 4));
            bits = U16(b, at + 14);
            // These limits also keep the sample width and the channel count from being 0 where
            // they are divisors below.
            if (channels < 1 || channels > 8 || rate < 8000 || rate > 192000 || (bits != 8 && bits != 16 && bits != 24))
                fail("a WAV file of a layout that is not read (1 to 8 channels, 8000 to 192000 Hz, 8, 16 or 24 bits)");
            format = true;
        } else if (id == "data") {
            if (!format) fail("a WAV file whose samples come before their format");
            const std::size_t width = static_cast<std::size_t>(bits / 8);
            // Rounds down, so a stray last byte is dropped: 5 bytes of 16-bit data give 2 samples.
            const std::size_t count = static_cast<std::size_t>(size) / width;
            // In stereo, 6 samples are 3 whole frames, while 7 are refused.
            if (count % static_cast<std::size_t>(channels)) fail("a WAV file whose samples are not whole frames");
            std::vector<float> out(count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t p = at + i * width;
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 128
                // becomes 0; the wider ones are signed.
                if (bits == 8) {
                    out[i] = (static_cast<float>(b[p]) - 128.0f) / 128.0f;
                } else if (bits == 16) {
                    out[i] = static_cast<float>(static_cast<std::int16_t>(U16(b, p))) / 32768.0f;
                } else {
                    // The three bytes go into the top of the word so that shifting back by 8
                    // copies the sign: FF FF FF becomes FFFFFF00 and then -1.
                    const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[p]) << 8 |
                                                                     static_cast<std::uint32_t>(b[p + 1]) << 16 |
                                                                     static_cast<std::uint32_t>(b[p + 2]) << 24) >>
                                           8;
                    out[i] = static_cast<float>(v) / 8388608.0f;
                }
            }
            if (out.empty()) fail("a WAV file without samples");
            return out;
        }
        // A chunk of 5 bytes moves the position by 6.
        at += static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to even sizes
    }
    fail("a WAV file without samples");
    return {};
}

}  // namespace

Tessel::Bytes EncodeOggVorbis(std::span<const float> samples, int channels, int rate, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Each guard clears its libvorbis or libogg state on every way out, exceptions included. They
    // are destroyed in reverse order, so the block goes before the analysis state it belongs to,
    // and that before the stream settings.
    std::unique_ptr<vorbis_info, decltype(&vorbis_info_clear)> info(&vi, &vorbis_info_clear);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
        throw std::runtime_error("the Vorbis encoder takes no stream of this layout");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    std::unique_ptr<vorbis_comment, decltype(&vorbis_comment_clear)> comment(&vc, &vorbis_comment_clear);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    std::unique_ptr<vorbis_dsp_state, decltype(&vorbis_dsp_clear)> dsp(&vd, &vorbis_dsp_clear);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    std::unique_ptr<vorbis_block, decltype(&vorbis_block_clear)> block(&vb, &vorbis_block_clear);
    ogg_stream_state os;
    ogg_stream_init(&os, 7);
    std::unique_ptr<ogg_stream_state, decltype(&ogg_stream_clear)> stream(&os, &ogg_stream_clear);

    Tessel::Bytes out;
    ogg_page page;
    auto take = [&out, &page] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    // Vorbis needs its three header packets first and in this order. The flush after them closes
    // the page, so that audio starts on a fresh one.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &page)) take();

    // Samples beyond the last whole frame are ignored.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t Chunk = 4096;
    // Moves all the audio that is ready through the encoder: blocks to packets, packets to pages.
    // Pages not yet full stay in the stream for a later call or the final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) take();
            }
        }
    };
    for (std::size_t from = 0; from < frames; from += Chunk) {
        const std::size_t n = std::min(Chunk, frames - from);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        // Splits interleaved samples into one buffer per channel: in stereo, channel 1 of frame 3
        // comes from samples[7].
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(from + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Writing 0 frames tells the encoder that the input has ended. Without it the last blocks
    // would not come out and the stream would lack its end mark.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page)) take();
    return out;
}

std::vector<SourceFile> ImportSounds(std::vector<SourceFile> files) {
    for (SourceFile& file : files) {
        if (!IsWav(file.path)) continue;
        int channels = 0, rate = 0;
        const std::vector<float> samples = ReadWav(file, channels, rate);
        // Encoder errors carry no path, so one is added here; ReadWav's errors already have it and
        // stay outside.
        try {
            file.content = EncodeOggVorbis(samples, channels, rate);
        } catch (const std::runtime_error& e) {
            throw SourceError(file.path, e.what());
        }
        // Only the ending changes, whatever its case: "ui/Click.WAV" becomes "ui/Click.ogg".
        file.path = file.path.substr(0, file.path.size() - 4) + ".ogg";
    }
    return files;
}

}  // namespace VeskPack
