#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "Loopback.h"
#include "net/SNTools.h"
#include "net/UPnP.h"
#include "serve/StandInServer.h"
#include "support/Scratch.h"

using namespace Vesk::VeskEngine::Base;
using namespace NetTest;

namespace {

const char* kDescription =
    "<root><device><serviceList>"
    "<service><serviceType>urn:schemas-upnp-org:service:WANPPPConnection:1</serviceType>"
    "<controlURL>/ctl/PPP</controlURL></service>"
    "</serviceList></device></root>";

/// The gateway's web side: its description at /desc.xml and its control point at /ctl/PPP, served
/// for real on `host`.
struct Web {
    explicit Web(const std::string& host, int port = 0)
        : server({.root = tree.path().string(), .host = host, .port = port}) {
        tree.Write("desc.xml", kDescription);
        server.AnswerPosts("/ctl/PPP", "<ok/>");
        server.Start();
    }
    std::string Location(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(server.port()) + path;
    }
    VeskTest::Scratch tree;
    Vesk::Serve::StandInServer server;
};

std::string HeaderOf(const Vesk::Serve::Posted& posted, const std::string& name) {
    for (const auto& [key, value] : posted.headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "(none)";
}

}  // namespace

TEST(UPnP, RefusesWithoutAskingTheNetwork) {
    UPnP upnp;
    std::vector<bool> results;
    auto record = [&](UPnP&, int, UPnP::Protocol, bool ok) { results.push_back(ok); };
    upnp.OpenTCP(0, record);
    upnp.CloseUDP(5000, record);  // never opened
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_EQ(upnp.status(), UPnP::Status::Inactive);
    EXPECT_FALSE(upnp.hasThreadsActive());
    EXPECT_EQ(upnp.name, "Vesk");
}

TEST(UPnP, BelievesOnlyTheHostThatAnswered) {
    Web web("127.0.0.1");
    UPnP upnp;
    const IPAddress gateway = IPAddress::Loopback();
    const std::string good = web.Location("127.0.0.1", "/desc.xml");
    const struct {
        std::string answer;
        bool accepted;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nLOCATION: " + web.Location("127.0.0.9", "/desc.xml") + "\r\n\r\n", false},  // another host
        {"HTTP/1.1 200 OK\r\nLOCATION: https://127.0.0.1:1/desc.xml\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\nLOCATION: " + good, false},  // no line end
        {"HTTP/1.1 200 OK\r\nLOCATION: " + web.Location("127.0.0.1", "/missing.xml") + "\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\nlocation:  " + good + " \r\n\r\n", true},
    };
    // A location that names the answering host only as a user name leads somewhere else.
    const IPAddress answering = *IPAddress::Parse("127.0.0.9");
    EXPECT_FALSE(upnp.ParseResponse("LOCATION: http://127.0.0.9:1@" + good.substr(7) + "\r\n\r\n", answering));
    for (const auto& c : cases) EXPECT_EQ(upnp.ParseResponse(c.answer, gateway), c.accepted) << c.answer;
    // Only the second of the two service names is present.
    EXPECT_EQ(upnp.serviceType(), "WANPPPConnection");
    EXPECT_EQ(upnp.controlURL(), web.Location("127.0.0.1", "/ctl/PPP"));
    EXPECT_EQ(upnp.SoapBody("DeletePortMapping", "<A>1</A>\n"),
              "<?xml version=\"1.0\"?>\n"
              "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n"
              "<s:Body>\n"
              "<m:DeletePortMapping xmlns:m=\"urn:schemas-upnp-org:service:WANPPPConnection:1\">\n"
              "<A>1</A>\n"
              "</m:DeletePortMapping>\n"
              "</s:Body>\n"
              "</s:Envelope>\n");
}

TEST(UPnP, FindsAStandInGatewayAndMapsPorts) {
    // Discovery is multicast: only inside a network namespace of this test's own.
    if (auto why = EnterPrivateNetwork()) GTEST_SKIP() << *why;
    Web web("10.77.0.1", 5431);

    // The stand-in gateway: hears the group on 10.77.0.1, answers first as a stranger would (a
    // description on another host), then properly.
    const int group = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int reply = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(group, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(1900);
    ASSERT_EQ(bind(group, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ip_mreq join{};
    inet_pton(AF_INET, "239.255.255.250", &join.imr_multiaddr);
    inet_pton(AF_INET, "10.77.0.1", &join.imr_interface);
    ASSERT_EQ(setsockopt(group, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join), 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, "10.77.0.1", &from.sin_addr);
    ASSERT_EQ(bind(reply, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    std::string heard;
    std::thread gateway([&] {
        pollfd p{group, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return;
        char text[2048];
        sockaddr_in asker{};
        socklen_t length = sizeof asker;
        const ssize_t n = recvfrom(group, text, sizeof text, 0, reinterpret_cast<sockaddr*>(&asker), &length);
        heard.assign(text, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        for (const char* answer : {"HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.9:5431/desc.xml\r\n\r\n",
                                   "HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.1:5431/desc.xml\r\n\r\n"})
            sendto(reply, answer, std::strlen(answer), 0, reinterpret_cast<sockaddr*>(&asker), length);
    });

    std::vector<std::pair<int, bool>> results;
    std::mutex lock;
    auto record = [&](UPnP&, int port, UPnP::Protocol, bool ok) {
        std::lock_guard guard(lock);
        results.emplace_back(port, ok);
    };
    {
        UPnP upnp;
        upnp.name = "Vesk & <Co>";
        upnp.OpenTCP(5000, record);
        gateway.join();
        EXPECT_EQ(heard,
                  "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nST:upnp:rootdevice\r\n"
                  "MAN:\"ssdp:discover\"\r\nMX:3\r\n\r\n");
        EXPECT_EQ(upnp.status(), UPnP::Status::Success);
        EXPECT_EQ(upnp.gatewayAddress(), *IPAddress::Parse("10.77.0.1"));
        upnp.OpenTCP(5000, record);  // asked for already: refused at once
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard guard(lock);
            return results.size() == 2;
        }));
        std::sort(results.begin(), results.end());  // the refusal and the mapping, in either order
        EXPECT_EQ(results, (std::vector<std::pair<int, bool>>{{5000, false}, {5000, true}}));

        auto posts = web.server.Posts();
        ASSERT_EQ(posts.size(), 1u);
        const std::string local = SNTools::localAddress().ToString();
        EXPECT_NE(posts[0].body.find("<NewRemoteHost></NewRemoteHost>\n<NewExternalPort>5000</NewExternalPort>\n"
                                     "<NewProtocol>TCP</NewProtocol>\n<NewInternalPort>5000</NewInternalPort>\n"
                                     "<NewInternalClient>" +
                                     local +
                                     "</NewInternalClient>\n<NewEnabled>1</NewEnabled>\n"
                                     "<NewPortMappingDescription>Vesk &amp; &lt;Co&gt;</NewPortMappingDescription>\n"
                                     "<NewLeaseDuration>0</NewLeaseDuration>\n</m:AddPortMapping>"),
                  std::string::npos)
            << posts[0].body;
        EXPECT_EQ(posts[0].path, "/ctl/PPP");
        EXPECT_EQ(HeaderOf(posts[0], "SOAPACTION"),
                  "\"urn:schemas-upnp-org:service:WANPPPConnection:1#AddPortMapping\"");
        EXPECT_EQ(HeaderOf(posts[0], "Content-Type"), "text/xml; charset=\"utf-8\"");
        EXPECT_EQ(HeaderOf(posts[0], "Content-Length"), std::to_string(posts[0].body.size()));
    }
    // Going away removes the mapping, on the spot.
    auto posts = web.server.Posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_NE(posts[1].body.find("<m:DeletePortMapping"), std::string::npos);
    EXPECT_NE(posts[1].body.find("<NewExternalPort>5000</NewExternalPort>\n<NewProtocol>TCP</NewProtocol>\n"),
              std::string::npos);
    close(group);
    close(reply);
}
