#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/device/Activity.h"
#include "engine/foundation/Settings.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"
#include "engine/web/RegisterWebTypes.h"
#include "engine/web/WebRequest.h"
#include "platform/ApmSystem.h"
#include "platform/BaseNativeProxy.h"
#include "platform/RegisterPlatformTypes.h"
#include "platform/WebTest.h"

using VeskTest::RunFramesUntil;

using namespace Vesk::Plugins::Utils;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

/// Answers one connection on loopback with a fixed reply, byte for byte: headers in a chosen order.
class CannedServer {
public:
    explicit CannedServer(std::string reply) : _reply(std::move(reply)) {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(_socket, reinterpret_cast<sockaddr*>(&address), length);
        listen(_socket, 1);
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            const int client = accept(_socket, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            send(client, _reply.data(), _reply.size(), MSG_NOSIGNAL);
            close(client);
        });
    }
    ~CannedServer() {
        shutdown(_socket, SHUT_RDWR);
        _thread.join();
        close(_socket);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

private:
    std::string _reply;
    int _socket = -1, _port = 0;
    std::thread _thread;
};

constexpr const char* Key = "/api/apm/0123456789abcdef0";

/// The device's application layer: answers the system version and the operator once they are set.
class DeviceLayer final : public Tessel::ActivityHost {
public:
    Tessel::Variant Call(const std::string& method, std::span<const Tessel::Variant>) override {
        if (method == "getOSVersion" && !osVersion.empty()) return osVersion;
        if (method == "getMno" && !mno.empty()) return mno;
        return {};
    }
    std::string osVersion, mno;
};

struct Reports : VeskTest::PlatformWebTest {
    static void SetUpTestSuite() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterWebTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
    }
    Reports() {
        Tessel::Activity::SetCurrent(device);
        Tessel::Settings::Instance().Overlay(R"({"monitoringUrl": ")" + Url(Key) + "\"}");
    }

    std::shared_ptr<DeviceLayer> device = std::make_shared<DeviceLayer>();

    /// Runs frames until the server holds `count` reports, and returns them.
    std::vector<Vesk::Serve::Report> WaitForReports(std::size_t count) {
        EXPECT_TRUE(RunFramesUntil([&] { return server.Reports().size() >= count; }));
        return server.Reports();
    }

    static std::string Field(const Vesk::Serve::Report& report, const std::string& name) {
        for (const auto& [n, v] : report.fields)
            if (n == name) return v;
        return "(absent)";
    }
};

}  // namespace

TEST_F(Reports, AReportIsOneFormOfThirteenFieldsInOrder) {
    const auto before = std::chrono::system_clock::now();
    ApmSystem::Send(LogRespondData::RES_WRITE_FAILED, "url=a b&c 目标资源ip信息:");
    const auto reports = WaitForReports(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].path, Key);
    const std::int64_t logTime = std::stoll(Field(reports[0], "log_time"));
    const auto seconds = [](auto t) {
        return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    };
    EXPECT_GE(logTime, seconds(before));
    EXPECT_LE(logTime, seconds(std::chrono::system_clock::now()) + 1);
    EXPECT_EQ(reports[0].fields, (Fields{{"server_id", "0"},
                                         {"uid", "0"},
                                         {"log_time", Field(reports[0], "log_time")},
                                         {"code", "1002"},
                                         {"code_msg", "url=a b&c 目标资源ip信息:"},
                                         {"did", ""},
                                         {"device", "android"},
                                         {"device_name", ""},
                                         {"game_version", "<unknown>"},
                                         {"os", ""},
                                         {"os_version", ""},
                                         {"Mno", ""},
                                         {"Nm", "NONE"}}));
    EXPECT_TRUE(TakeLines().empty());  // nothing is logged
}

TEST_F(Reports, TheDeviceFactsAndTheNetworkComeFromTheirSources) {
    const struct {
        std::optional<NetworkReachability> reach;
        const char* type;
    } networks[] = {
        {std::nullopt, "NONE"},
        {NetworkReachability::NotReachable, "NONE"},
        {NetworkReachability::ViaCarrierDataNetwork, "3G"},
        {NetworkReachability::ViaLocalAreaNetwork, "WIFI"},
    };
    for (const auto& n : networks) {
        ApmSystem::deviceFacts.internetReachability =
            n.reach ? Tessel::Delegate<NetworkReachability()>::FromLambda([r = *n.reach] { return r; })
                    : Tessel::Delegate<NetworkReachability()>();
        EXPECT_EQ(ApmSystem::GetNetWorkType(), n.type);
    }

    auto text = [](const char* value) {
        return Tessel::Delegate<std::string()>::FromLambda([value] { return value; });
    };
    device->osVersion = "14";
    device->mno = "46001";
    ApmSystem::deviceFacts = {
        text("id-1"), text("Pixel 9"), text("Android OS 14 / API-34"),
        Tessel::Delegate<NetworkReachability()>::FromLambda([] { return NetworkReachability::ViaLocalAreaNetwork; })};
    ApmSystem::gameVersion = "1.0.3.17";
    ApmSystem::Send(7, "u7", LogRespondData::RES_DOWNLOAD_FAILED, "m");
    const auto reports = WaitForReports(1);
    ASSERT_EQ(reports.size(), 1u);
    for (const auto& [name, value] : Fields{{"server_id", "7"},
                                            {"uid", "u7"},
                                            {"code", "1001"},
                                            {"did", "id-1"},
                                            {"device_name", "Pixel 9"},
                                            {"game_version", "1.0.3.17"},
                                            {"os", "Android OS 14 / API-34"},
                                            {"os_version", "14"},
                                            {"Mno", "46001"},
                                            {"Nm", "WIFI"}})
        EXPECT_EQ(Field(reports[0], name), value) << name;
}

TEST_F(Reports, RelayedReportsAreReadOrLogged) {
    const struct {
        const char* text;
        const char* warning;  // the error part of the logged line, or null when the report is sent
    } cases[] = {
        {"1^u^3", "4 pieces are needed, the text has 3"},
        {"x^u^1003^m", "\"x\" is not a number"},
        {"1^u^99999999999^m", "\"99999999999\" is out of the range of a 32-bit integer"},
        {"-5^u5^1003^msg^dropped", nullptr},
    };
    // Through the bridge: the activity's messages reach its object in the next frame.
    Tessel::Ref<BaseNativeProxy> bridge = BaseNativeProxy::Init(Tessel::SceneObject::Create("Bridge"));
    TakeLines();
    for (const auto& c : cases) {
        Tessel::Activity::PostMessage("Bridge", "CallApmSystem", c.text);
        Tessel::FrameLoop::Instance().RunFrame();
        const auto lines = TakeLines();
        if (!c.warning) {
            EXPECT_TRUE(lines.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_NE(
            lines[0].find(std::string("BaseNativeProxy调用ApmSystem失败 str(") + c.text + ") error(" + c.warning + ")"),
            std::string::npos)
            << lines[0];
    }
    const auto reports = WaitForReports(1);
    ASSERT_EQ(reports.size(), 1u);  // the bad texts sent nothing
    EXPECT_EQ(Field(reports[0], "server_id"), "-5");
    EXPECT_EQ(Field(reports[0], "uid"), "u5");
    EXPECT_EQ(Field(reports[0], "code"), "1003");
    EXPECT_EQ(Field(reports[0], "code_msg"), "msg");
}

// Without the stand-in server: this test asks it nothing.
using Headers = VeskTest::PlatformFrameTest;

TEST_F(Headers, AreListedInTheServersOrder) {
    CannedServer canned("HTTP/1.1 200 OK\r\nX-Second: 2\r\nX-First: one, more\r\nContent-Length: 0\r\n\r\n");
    const auto request = Tessel::WebRequest::Get(canned.Url());
    const auto operation = request->SendWebRequest();
    ASSERT_TRUE(RunFramesUntil([&] { return operation->isDone(); }));
    EXPECT_EQ(ApmSystem::GetRespHeaderInfo(request), "X-Second:2, X-First:one, more, Content-Length:0, ");
    EXPECT_EQ(ApmSystem::GetRespHeaderInfo(Tessel::WebRequest::Get(canned.Url())), "");  // no answer yet
    EXPECT_EQ(ApmSystem::GetRespHeaderInfo(nullptr), "");
}

TEST_F(Reports, ScriptsSendReportsAndSetTheVersion) {
    Tessel::ScriptMachine lua;
    lua.Run(R"lua(
        local Apm = Vesk.Plugins.Utils.ApmSystem
        local Codes = Vesk.Plugins.Utils.LogRespondData
        assert(Apm.gameVersion == "<unknown>")
        Apm.gameVersion = "2.0.1"
        assert(Apm.GetNetWorkType() == "NONE")
        assert(Apm.GetRespHeaderInfo(nil) == "")
        assert(Codes.CDN_SWITCH_TO_BACKUP == 1016 and Codes.RES_MD5CHECK_FAILED == 1003)
        Apm.Send(Codes.CDN_SWITCH_TO_BACKUP, "backup")
        Apm.Send(3, "u3", Codes.RES_DOWNLOAD_FAILED, "four")
    )lua",
            "=test");
    const auto reports = WaitForReports(2);
    ASSERT_EQ(reports.size(), 2u);
    std::vector<std::string> seen;
    for (const auto& r : reports)
        seen.push_back(Field(r, "server_id") + " " + Field(r, "code") + " " + Field(r, "code_msg") + " " +
                       Field(r, "game_version"));
    std::sort(seen.begin(), seen.end());  // two connections may arrive in either order
    EXPECT_EQ(seen, (std::vector<std::string>{"0 1016 backup 2.0.1", "3 1001 four 2.0.1"}));
}
