#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Tessel::Detail {

/// Initialises the transfer library once per process; safe from any thread.
void InitCurl();

/// Asks for every content encoding the transfer library can decode, and has it decode them: some
/// servers and caches send compressed bodies whatever was asked for.
void AcceptEncodings(void* easy);

/// Whether the answer's body came with a content encoding, so that its declared length counts
/// the encoded bytes rather than those handed over.
bool IsEncoded(const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace Tessel::Detail
