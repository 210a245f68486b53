/*
 * Checks the DES helper against a known cipher block and its own inverse, and the named mutex
 * helper against a second thread. The cipher tests fix the chaining, the padding and which error
 * type answers which bad input. The mutex tests fix how names are built, that a holder keeps
 * others out until it releases, and that a throwing action still gives the lock back. Waiting is
 * observed through the Linux lock table, so that part depends on /proc/locks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/foundation/Error.h"
#include "platform/DESCrypto.h"
#include "platform/MutexHandle.h"

using namespace Vesk::Plugins::Utils;
using Tessel::Bytes;

namespace {

// Reads two digits per byte, so "0A1" gives the single byte 0A: an odd last digit is dropped.
Bytes Hex(const char* hex) {
    Bytes out;
    for (; hex[0] && hex[1]; hex += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex, 2), nullptr, 16)));
    return out;
}

}  // namespace

TEST(DESCrypto, EncryptsAKnownBlockAndRoundTripsEveryLength) {
    // With the key as the chaining value, the first block is the cipher of plaintext xor key:
    // 1217121E1217121E xor 133457799BBCDFF1 is the classic test block 0123456789ABCDEF.
    const Bytes key = Hex("133457799BBCDFF1");
    const Bytes cipher = DESCrypto::Encrypt(Hex("1217121E1217121E"), key);
    // Eight bytes fill a block exactly, yet padding is still added, as a whole second block. Only
    // the first block is compared with the known cipher; its input begins 12 xor 13 = 01, 17 xor
    // 34 = 23.
    ASSERT_EQ(cipher.size(), 16u);
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 8), Hex("85E813540F0AB405"));

    for (std::size_t n = 0; n <= 17; ++n) {
        Bytes plain(n);
        for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 37);
        const Bytes c = DESCrypto::Encrypt(plain, key);
        // There is at least one byte of padding: 0 and 7 bytes give 8, 8 bytes give 16 and 17
        // bytes give 24.
        EXPECT_EQ(c.size(), (n / 8 + 1) * 8);
        EXPECT_EQ(DESCrypto::Decrypt(c, key), plain) << n;
    }
}

TEST(DESCrypto, RefusesBadKeysLengthsAndPadding) {
    const Bytes key = Hex("0123456789ABCDEF");
    Bytes zeros = DESCrypto::Encrypt(Bytes(8, 0), key);
    // The length stays a multiple of 8, so the length check passes and the padding check has to
    // refuse it.
    zeros.resize(8);  // its first block decrypts to zeros: no valid padding
    // Keys of 4 and of 9 bytes are both refused, as an ArgumentError; bad cipher data is a
    // DataError instead.
    EXPECT_THROW(DESCrypto::Encrypt({}, Hex("01234567")), Tessel::ArgumentError);
    EXPECT_THROW(DESCrypto::Decrypt(Bytes(16), Hex("0123456789ABCDEF00")), Tessel::ArgumentError);
    // Even an empty text encrypts to 8 bytes, so empty input cannot be a valid cipher.
    EXPECT_THROW(DESCrypto::Decrypt({}, key), Tessel::DataError);
    EXPECT_THROW(DESCrypto::Decrypt(Bytes(7), key), Tessel::DataError);
    EXPECT_THROW(DESCrypto::Decrypt(zeros, key), Tessel::DataError);
}

TEST(DESCrypto, KeyNumbersKeepTheLowBytesOfTheKeyLibrary) {
    // 4660 is 0x1234, and its low byte 34 is the fourth byte of the number expected on the next
    // line.
    EXPECT_EQ(DESCrypto::GetResKey(3), 4660);
    EXPECT_EQ(DESCrypto::GetResNumber(), Hex("3142233456789ABC"));
    EXPECT_EQ(DESCrypto::GetIndexNumber(), Hex("1122334455667788"));
    EXPECT_THROW(DESCrypto::GetIndexKey(8), Tessel::IndexError);
    const std::string generated = DESCrypto::GenerateKey();
    EXPECT_EQ(generated.size(), 8u);
    // The cast makes the check the same where plain char is unsigned: each character must lie in 0
    // to 127.
    for (char c : generated) EXPECT_GE(static_cast<signed char>(c), 0);
}

TEST(MutexHandle, NamesAreAPrefixAndBase64) {
    EXPECT_EQ(MutexHandle::EncodeMutexKey("a", false), "Global\\YQ==");
    EXPECT_EQ(MutexHandle::EncodeMutexKey("a", true), "Global\\RklMRVxh");  // "FILE\a"
    EXPECT_EQ(MutexHandle::EncodeMutexKey("a", false, false), "Local\\YQ==");
    std::unique_ptr<NamedMutex> none;
    // Releasing an empty pointer has to return quietly.
    MutexHandle::MuteRelease(none);
}

TEST(MutexHandle, ExcludesOtherHoldersUntilReleasedEvenWhenTheActionFails) {
    // The process id keeps test runs that go on at the same time from blocking one another.
    const std::string key = "vesk-test-" + std::to_string(::getpid());
    auto held = MutexHandle::MuteWaitOne(key);
    std::atomic<bool> ran = false;
    std::thread other([&] {
        // MutexLock is given the finished name while MuteWaitOne above took the bare key; they
        // exclude each other because both end at the same name.
        MutexHandle::MutexLock(MutexHandle::EncodeMutexKey(key, false),
                               Tessel::Delegate<void()>::FromLambda([&] { ran = true; }));
    });
    // The kernel lists a lock request that waits with "->": only then has the other reached it.
    const auto waiting = [] {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);) {
            std::istringstream fields(line);
            std::string number, arrow, kind, mode, access;
            long pid = 0;
            // A waiting entry has "->" as its second field. In the entry of a held lock the kind
            // stands there instead, so the holder is not mistaken for the waiter. Both threads
            // share the process id.
            if (fields >> number >> arrow >> kind >> mode >> access >> pid && arrow == "->" && kind == "FLOCK" &&
                pid == ::getpid())
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Also stops when the action has run or 30 seconds have passed, so a broken lock fails the
    // checks below instead of hanging here.
    while (!waiting() && !ran && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(waiting()) << "the other thread never waited for the lock";
    EXPECT_FALSE(ran);
    // Must come before the join: the other thread is blocked on this lock and could not finish.
    MutexHandle::MuteRelease(held);
    other.join();
    EXPECT_TRUE(ran);

    EXPECT_THROW(MutexHandle::MutexLockFile(
                     key, Tessel::Delegate<void()>::FromLambda([] { throw std::runtime_error("inside"); })),
                 std::runtime_error);
    EXPECT_TRUE(MutexHandle::MutexLockFile(key, {}));  // released after the failure
}
