#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/Bytes.h"

namespace Vesk::Plugins::Utils {

/// DES in CBC mode with PKCS #7 padding, the 8-byte key serving as the initialisation vector too;
/// and the two 8-byte keys of the device's key library. On the desktop the key library's values
/// are the settings `desResKeys` and `desIndexKeys` (8 numbers each). Holds no state: any thread.
class DESCrypto {
public:
    /// The key library's value for index i; raises Tessel::IndexError for an index it has no
    /// value for, Tessel::Error when the values are missing.
    static std::int32_t GetResKey(std::int32_t i);
    static std::int32_t GetIndexKey(std::int32_t i);
    /// Byte i is the low 8 bits of GetResKey(i), for i from 0 to 7.
    static Tessel::Bytes GetResNumber();
    static Tessel::Bytes GetIndexNumber();

    /// The whole ciphertext: always at least one block. Raises Tessel::ArgumentError for a key
    /// that is not 8 bytes.
    static Tessel::Bytes Encrypt(Tessel::ByteSpan ToEncrypt, Tessel::ByteSpan Key);
    /// The plaintext without its padding. Raises Tessel::ArgumentError for a bad key and
    /// Tessel::DataError for ciphertext of a wrong length or with wrong padding.
    static Tessel::Bytes Decrypt(Tessel::ByteSpan ToDecrypt, Tessel::ByteSpan Key);
    /// A random key as text, each byte above 127 written as "?".
    static std::string GenerateKey();
};

}  // namespace Vesk::Plugins::Utils
