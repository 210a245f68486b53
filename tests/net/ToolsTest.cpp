#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "Loopback.h"
#include "net/SNTools.h"
#include "serve/StandInServer.h"
#include "support/Scratch.h"

using namespace Vesk::VeskEngine::Base;
using namespace NetTest;

namespace {

std::optional<IPAddress> Ip(const char* text) {
    return IPAddress::Parse(text);
}

}  // namespace

TEST(SNTools, ALiteralCallsBackAtOnceAndANameLater) {
    std::optional<IPEndPoint> got;
    std::uint32_t gotIdx = 99;
    const std::uint32_t idx = SNTools::SimResolveEndPointAsync(
        "10.0.0.5", 8000, [&](std::uint32_t i, const std::string&, int, std::optional<IPEndPoint> ep) {
            gotIdx = i;
            got = ep;
        });
    EXPECT_EQ(gotIdx, SNTools::IMMEDIATELY_CALLBACK_IDX);
    EXPECT_EQ(got, (IPEndPoint{*Ip("10.0.0.5"), 8000}));
    EXPECT_GT(idx, 0u);

    // Names are looked up in order on a worker; "localhost" has only loopback addresses.
    std::mutex lock;
    std::vector<std::pair<std::uint32_t, bool>> results;
    auto record = [&](std::uint32_t i, const std::string&, int, std::optional<IPEndPoint> ep) {
        std::lock_guard guard(lock);
        results.emplace_back(i, ep.has_value());
    };
    const std::uint32_t a = SNTools::SimResolveEndPointAsync("localhost", 1, record);
    const std::uint32_t b = SNTools::SimResolveEndPointAsync("localhost", 2, record);
    EXPECT_EQ(b, a + 1);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard guard(lock);
        return results.size() == 2;
    }));
    EXPECT_EQ(results, (std::vector<std::pair<std::uint32_t, bool>>{{a, false}, {b, false}}));
}

TEST(SNTools, ResolvesTextsOfAddressesAndPorts) {
    const struct {
        const char* text;
        std::optional<IPEndPoint> expected;
    } cases[] = {
        {"10.1.2.3:8080", IPEndPoint{*Ip("10.1.2.3"), 8080}},
        {" localhost ", IPEndPoint{IPAddress::Loopback(), 0}},
        {"localhost:abc", IPEndPoint{IPAddress::Loopback(), 0}},  // a port that is no number is 0
        {"10.1.2.3", IPEndPoint{*Ip("10.1.2.3"), 0}},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SNTools::ResolveEndPoint(c.text), c.expected) << c.text;
    EXPECT_EQ(SNTools::ResolveEndPoint("10.1.2.3:1", 77), (IPEndPoint{*Ip("10.1.2.3"), 77}));
    EXPECT_EQ(SNTools::SimResolveEndPoint("localhost", 5), std::nullopt);
}

TEST(SNTools, JudgesAndPicksLocalAddresses) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"10.1.2.3", true}, {"169.254.1.1", false}, {"127.0.0.1", false},      {"0.0.0.0", false},
                 {"::1", false},     {"fe80::1", false},     {"255.255.255.255", false}};
    for (const auto& c : cases) EXPECT_EQ(SNTools::IsValidAddress(Ip(c.text)), c.valid) << c.text;
    EXPECT_FALSE(SNTools::IsValidAddress(std::nullopt));

    EXPECT_EQ(SNTools::PreferredOf({*Ip("25.1.1.1"), *Ip("10.0.0.2")}), *Ip("10.0.0.2"));
    EXPECT_EQ(SNTools::PreferredOf({*Ip("25.1.1.1")}), *Ip("25.1.1.1"));
    EXPECT_EQ(SNTools::PreferredOf({}), IPAddress::Loopback());
    EXPECT_FALSE(SNTools::localAddresses().empty());

    EXPECT_EQ(SNTools::GetSubnet(Ip("192.168.1.20")), "192.168.1");
    EXPECT_EQ(SNTools::GetSubnet(std::nullopt), std::nullopt);
    for (int i = 0; i < 20; ++i) {
        const int port = SNTools::randomPort();
        EXPECT_GE(port, 10000);
        EXPECT_LE(port, 59999);
    }
}

TEST(SNTools, LearnsTheExternalAddressFromTheCheckers) {
    ConsoleLines lines;
    VeskTest::Scratch tree;
    tree.Write("ip", " 10.9.8.7\n");
    tree.Write("garbage", "not an address");
    Vesk::Serve::StandInServer server({.root = tree.path().string()});
    server.Start();

    // Nothing usable answers: the local address, a warning, and nothing remembered.
    for (const std::string path : {"/missing", "/garbage"}) {
        SNTools::set_ipCheckerUrl(server.Url(path));
        EXPECT_EQ(SNTools::GetExternalAddress(), SNTools::localAddress());
        EXPECT_TRUE(lines.HasWarning("Unable to resolve the external IP address via " + server.Url(path)));
        EXPECT_FALSE(SNTools::isExternalIPReliable());
    }

    SNTools::set_ipCheckerUrl(server.Url("/ip"));
    std::mutex lock;
    std::optional<IPAddress> external;
    SNTools::ResolveIPs([&](const IPAddress&, const IPAddress& e) {
        std::lock_guard guard(lock);
        external = e;
    });
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard guard(lock);
        return external.has_value();
    }));
    EXPECT_EQ(*external, *Ip("10.9.8.7"));
    EXPECT_TRUE(SNTools::isExternalIPReliable());
    bool atOnce = false;
    SNTools::ResolveIPs([&](const IPAddress&, const IPAddress& e) { atOnce = e == *Ip("10.9.8.7"); });
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(server.RequestCount("/ip"), 1);  // remembered
}

TEST(SNTools, ResolveIPsMayBeAskedAgainFromItsOwnCallback) {
    // No checker is set, so the external address stays unreliable and every ask waits for the thread.
    std::promise<void> again;
    SNTools::ResolveIPs([&](const IPAddress&, const IPAddress&) {
        SNTools::ResolveIPs([&](const IPAddress&, const IPAddress&) { again.set_value(); });
    });
    ASSERT_EQ(again.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    std::promise<void> later;  // and asking from outside still works
    SNTools::ResolveIPs([&](const IPAddress&, const IPAddress&) { later.set_value(); });
    EXPECT_EQ(later.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
