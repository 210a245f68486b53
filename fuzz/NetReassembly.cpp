// Arbitrary bytes as a received stream: cut into reads by the first byte's bits, reassembled into
// frames and each frame decoded as a server packet. Nothing may crash, leak or read out of bounds,
// and every byte fed must come out in a frame or stay pending.
#include <cstdint>
#include <cstdlib>

#include "net/SNPacketData.h"
#include "net/SNReassembler.h"
#include "platform/BaseLogger.h"

using namespace Vesk::VeskEngine::Base;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The error lines of bad packets would cost more than the decoding under test.
    static const bool quiet = (Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0, true);
    (void)quiet;
    if (size == 0) return 0;
    const std::size_t step = 1 + data[0] % 64;
    SNPacketData codec;
    std::size_t framed = 0;
    {
        SNReassembler reader([&](SNBufferPtr packet) {
            framed += static_cast<std::size_t>(packet->size()) + 2;
            std::uint8_t section = 0, method = 0;
            codec.ProcessS2CPacket(*packet, section, method);
            packet->Recycle();
        });
        for (std::size_t at = 1; at < size; at += step) {
            const std::size_t n = std::min(step, size - at);
            reader.Process({data + at, n});
        }
        if (framed + static_cast<std::size_t>(reader.pending()) != size - 1) std::abort();
    }
    return 0;
}
