#include "platform/DESCrypto.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

#include <random>
#include <vector>

#include "engine/foundation/Error.h"
#include "engine/foundation/Settings.h"

namespace Vesk::Plugins::Utils {

namespace {

std::int32_t KeyAt(const char* setting, std::int32_t i) {
    const std::vector<int> keys = Tessel::Settings::Instance().GetIntList(setting);
    if (i < 0 || static_cast<std::size_t>(i) >= keys.size())
        throw Tessel::IndexError("the key library has no key " + std::to_string(i));
    return keys[static_cast<std::size_t>(i)];
}

Tessel::Bytes LowBytes(std::int32_t (*key)(std::int32_t)) {
    Tessel::Bytes out(8);
    for (std::int32_t i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(key(i) & 0xff);
    return out;
}

des_ctx Schedule(Tessel::ByteSpan key) {
    if (key.size() != DES_KEY_SIZE)
        throw Tessel::ArgumentError("a DES key is 8 bytes, not " + std::to_string(key.size()));
    des_ctx ctx;
    des_set_key(&ctx, key.data());  // weak keys are accepted, as everywhere else
    return ctx;
}

}  // namespace

std::int32_t DESCrypto::GetResKey(std::int32_t i) {
    return KeyAt("desResKeys", i);
}

std::int32_t DESCrypto::GetIndexKey(std::int32_t i) {
    return KeyAt("desIndexKeys", i);
}

Tessel::Bytes DESCrypto::GetResNumber() {
    return LowBytes(&GetResKey);
}

Tessel::Bytes DESCrypto::GetIndexNumber() {
    return LowBytes(&GetIndexKey);
}

Tessel::Bytes DESCrypto::Encrypt(Tessel::ByteSpan ToEncrypt, Tessel::ByteSpan Key) {
    des_ctx ctx = Schedule(Key);
    const std::size_t pad = DES_BLOCK_SIZE - ToEncrypt.size() % DES_BLOCK_SIZE;
    Tessel::Bytes plain(ToEncrypt.begin(), ToEncrypt.end());
    plain.insert(plain.end(), pad, static_cast<std::uint8_t>(pad));
    Tessel::Bytes out(plain.size());
    std::uint8_t iv[DES_BLOCK_SIZE];
    std::copy(Key.begin(), Key.end(), iv);
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, iv, plain.size(), out.data(),
                plain.data());
    return out;
}

Tessel::Bytes DESCrypto::Decrypt(Tessel::ByteSpan ToDecrypt, Tessel::ByteSpan Key) {
    des_ctx ctx = Schedule(Key);
    if (ToDecrypt.empty() || ToDecrypt.size() % DES_BLOCK_SIZE != 0)
        throw Tessel::DataError("DES ciphertext of " + std::to_string(ToDecrypt.size()) + " bytes is not whole blocks");
    Tessel::Bytes out(ToDecrypt.size());
    std::uint8_t iv[DES_BLOCK_SIZE];
    std::copy(Key.begin(), Key.end(), iv);
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, iv, out.size(), out.data(),
                ToDecrypt.data());
    const std::uint8_t pad = out.back();
    bool valid = pad >= 1 && pad <= DES_BLOCK_SIZE;
    for (std::size_t i = 0; valid && i < pad; ++i) valid = out[out.size() - 1 - i] == pad;
    if (!valid) throw Tessel::DataError("DES padding is invalid");
    out.resize(out.size() - pad);
    return out;
}

std::string DESCrypto::GenerateKey() {
    std::random_device device;
    std::string key(DES_KEY_SIZE, '?');
    for (char& c : key) {
        const auto byte = static_cast<std::uint8_t>(device() & 0xff);
        if (byte <= 127) c = static_cast<char>(byte);
    }
    return key;
}

}  // namespace Vesk::Plugins::Utils
