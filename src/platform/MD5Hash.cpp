#include "platform/MD5Hash.h"

#include <nettle/md5.h>

#include <array>

#include "platform/BaseLogger.h"

namespace Vesk::Plugins::Utils {

namespace {

std::string HexOf(const std::array<std::uint8_t, MD5_DIGEST_SIZE>& digest) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t b : digest) {
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

std::string Finish(md5_ctx& ctx) {
    std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
    md5_digest(&ctx, digest.size(), digest.data());
    return HexOf(digest);
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string MD5Hash::Get(Tessel::ByteSpan input) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, input.size(), input.data());
    return Finish(ctx);
}

std::string MD5Hash::Get(std::istream& stream) {
    md5_ctx ctx;
    md5_init(&ctx);
    std::array<char, 65536> buffer;
    while (stream) {
        stream.read(buffer.data(), buffer.size());
        const auto got = stream.gcount();
        if (got > 0)
            md5_update(&ctx, static_cast<std::size_t>(got), reinterpret_cast<const std::uint8_t*>(buffer.data()));
    }
    return Finish(ctx);
}

std::string MD5Hash::Get(std::string_view text) {
    return Get(Tessel::AsBytes(text));
}

bool MD5Hash::Matches(const std::string& digest, const std::optional<std::string>& hash) {
    bool same = hash && hash->size() == digest.size();
    for (std::size_t i = 0; same && i < digest.size(); ++i) same = Lower((*hash)[i]) == Lower(digest[i]);
    if (!same) Base::BaseLogger::Warning("[MD5Hash] Verify failed, input:{0}, check:{1}", digest, hash.value_or(""));
    return same;
}

bool MD5Hash::Verify(Tessel::ByteSpan input, const std::optional<std::string>& hash) {
    return Matches(Get(input), hash);
}

bool MD5Hash::Verify(std::istream& stream, const std::optional<std::string>& hash) {
    return Matches(Get(stream), hash);
}

bool MD5Hash::Verify(std::string_view text, const std::optional<std::string>& hash) {
    return Matches(Get(text), hash);
}

}  // namespace Vesk::Plugins::Utils
