#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/Activity.h"
#include "engine/foundation/Error.h"
#include "engine/scene/Console.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "launcher/DriverConfig.h"
#include "launcher/RegisterLauncherTypes.h"
#include "launcher/RemoteConfig.h"
#include "launcher/UrlList.h"
#include "platform/BaseLogger.h"

using namespace Vesk::Plugins::Common;
using Vesk::Plugins::Base::BaseLogger;

namespace {

/// The application layer, reduced to its version name (null: it answers nothing).
class VersionHost final : public Tessel::ActivityHost {
public:
    Tessel::Variant Call(const std::string& method, std::span<const Tessel::Variant>) override {
        if (method != "getVersionName") throw Tessel::ArgumentError("unexpected " + method);
        return version;
    }
    Tessel::Variant version;
};

struct UrlListTest : ::testing::Test {
    UrlListTest() {
        Tessel::Console::Instance().SetEcho(false);
        Tessel::Activity::SetCurrent(host);
        BaseLogger::RegisterLogMsgCallBack(BaseLogger::LogMsgCallback::FromLambda(
            [this](const std::string& line, Vesk::Plugins::Base::LogLevel) { lines.push_back(line); }));
    }
    /// The update URL that the configuration gives for the version, from the template x/{1}/y?v={0}.
    std::string UpdateUrlFor(const char* config, const char* version) {
        host->version = version ? Tessel::Variant(version) : Tessel::Variant();
        UrlList list;
        list.updateUrl = "x/{1}/y?v={0}";
        list.LoadConfig(config);
        return list.updateUrl;
    }
    bool Logged(const std::string& text) const {
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<VersionHost> host = std::make_shared<VersionHost>();
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(UrlListTest, ChoosesThePathSegment) {
    const struct {
        const char *config, *version, *url;
    } cases[] = {
        {"1.2.3 beta", "1.2.3", "x/beta/y?v={0}"},
        {"1.2.3 beta\r\n", "1.2.3", "x/beta\r/y?v={0}"},                 // nothing is trimmed
        {"#1.0.0-2.9.9 wide\n2.0.5 exact", "2.0.5", "x/exact/y?v={0}"},  // exact beats a range
        {"#1.0.0-2.9.9 wide", "2.0.5", "x/wide/y?v={0}"},                // each number lies in range
        {"#1.5.0-2.0.0 narrow", "1.9.9", "x/public/y?v={0}"},            // compared number by number
        {"#1.0.0-3.0.0 first\n#2.0.0-2.0.0 second", "2.0.0", "x/first/y?v={0}"},
        {"\n\n9.0.0 fallback\n", "", "x/fallback/y?v={0}"},  // no version name: 9.0.0
        {"#9.0.0-9.0.0 ranged", nullptr, "x/ranged/y?v={0}"},
        {"1.2.3 old\n1.2.3 new", "1.2.3", "x/new/y?v={0}"},
        {"1.2.3  beta\n1.2.3\n#1.0-2.0-3.0 r", "1.2.3", "x/public/y?v={0}"},  // all invalid
        {"1.2.3 ", "1.2.3", "x//y?v={0}"},                                    // an empty value is still a value
        {"", "1.2.3", "x/public/y?v={0}"},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateUrlFor(c.config, c.version), c.url) << c.config;
}

TEST_F(UrlListTest, LogsInvalidLinesVersionsAndTheDefault) {
    UpdateUrlFor("a  b\nnospace\n#1.0.0 r\n#1.x.0-2.0.0 r", "1.5.0");
    for (const char* line : {"a  b", "nospace", "#1.0.0 r"})
        EXPECT_TRUE(Logged(std::string("非法的UrlList配置条目：") + line)) << line;
    EXPECT_TRUE(Logged("Version 为非法的版本信息字符串（文件版本格式出错1.x.0)"));
    EXPECT_TRUE(Logged("config中没有【1.5.0】版本的记录，使用默认指向：public"));
}

TEST_F(UrlListTest, ReadsVersionsNumberByNumber) {
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"1.2.3", "1.2.3"},      {"1.2", "1.2.0"},           {"1.2.3.4", "1.2.3"}, {"1.x.3", "1.0.0"},
        {" 7 .+8.-9", "7.8.-9"}, {"99999999999.1", "0.0.0"}, {"", "0.0.0"},        {"4..5", "4.0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConfigVersionData(c.text).ToString(), c.read) << c.text;

    const ConfigVersionData low("1.9.9"), high("2.0.5"), same("2.0.5");
    EXPECT_FALSE(high >= low);
    EXPECT_FALSE(high <= low);
    EXPECT_TRUE(high >= same && high <= same);
}

TEST_F(UrlListTest, TheBackupSwitchReplacesInTheFourUrlsAndALaterConfigLosesItForUpdates) {
    host->version = "1.0.0";
    UrlList list;
    list.baseUrl = "http://h/cdn1/base";
    list.configFileUrl = "http://h/cdn1/config?t={0}";
    list.updateUrl = "http://h/cdn1/{1}/up?v={0}";
    list.updatePacakgeUrl = "http://h/cdn1/{1}/pkg/cdn1/";
    list.versionCustomContent = "/cdn1/";
    list.useBackup = "/cdn1/|/cdn2/";
    list.LoadConfig("1.0.0 beta");
    list.SetBackupState();
    EXPECT_EQ(list.baseUrl, "http://h/cdn2/base");
    EXPECT_EQ(list.configFileUrl, "http://h/cdn2/config?t={0}");
    EXPECT_EQ(list.updateUrl, "http://h/cdn2/beta/up?v={0}");
    EXPECT_EQ(list.updatePacakgeUrl, "http://h/cdn2/beta/pkg/cdn2/");  // every occurrence
    EXPECT_EQ(list.versionCustomContent, "/cdn1/");
    list.SetBackupState();
    EXPECT_EQ(list.updateUrl, "http://h/cdn2/beta/up?v={0}");

    list.LoadConfig("1.0.0 gamma");
    EXPECT_EQ(list.updateUrl, "http://h/cdn1/gamma/up?v={0}");
    EXPECT_EQ(list.baseUrl, "http://h/cdn2/base");

    for (const char* bad : {"/cdn2/", "a|b|c", "|x", ""}) {
        lines.clear();
        list.useBackup = bad;
        list.SetBackupState();
        EXPECT_EQ(list.baseUrl, "http://h/cdn2/base") << bad;
        EXPECT_TRUE(Logged(std::string("设置更新源失败 useBackup=") + bad)) << bad;
    }
}

TEST_F(UrlListTest, AMalformedTemplateKeepsThatUrlAndTheOnesAfter) {
    host->version = "1.0.0";
    UrlList list;
    list.updateUrl = "u/{1}/{{literal}}";
    list.updatePacakgeUrl = "p/{2}";
    list.LoadConfig("1.0.0 beta");
    EXPECT_EQ(list.updateUrl, "u/beta/{literal}");
    EXPECT_EQ(list.updatePacakgeUrl, "p/{2}");
    // The line is the reason alone, as the text has it.
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("由配置更新 Url 失败: ") != std::string::npos;
    });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ(line->find("p/{2}"), std::string::npos) << *line;

    UrlList first;
    first.updateUrl = "u/{1";
    first.updatePacakgeUrl = "p/{1}";
    first.LoadConfig("1.0.0 beta");
    EXPECT_EQ(first.updateUrl, "u/{1");
    EXPECT_EQ(first.updatePacakgeUrl, "p/{1}");
}

TEST_F(UrlListTest, ReadsThePackagedListAndRefusesWhatIsNotOne) {
    auto list = UrlList::FromJson(R"({"baseUrl": "http://127.0.0.1:1/", "updateUrl": "u/{1}/{0}", "useBackup": "",
                                     "gameReleaseVersion": "r2", "extra": 5})");
    EXPECT_EQ(list->baseUrl, "http://127.0.0.1:1/");
    EXPECT_EQ(list->updateUrl, "u/{1}/{0}");
    EXPECT_EQ(list->gameReleaseVersion, "r2");
    EXPECT_EQ(list->configFileUrl, "");
    for (const char* bad : {"", "[]", "{\"baseUrl\": 3}", "{\"updateUrl\": null}", "{\"baseUrl\": \"a\""})
        EXPECT_THROW(UrlList::FromJson(bad), Tessel::DataError) << bad;
}

TEST_F(UrlListTest, ScriptsUseTheListAndTheLaunchersSettings) {
    auto& types = Tessel::TypeRegistry::Instance();
    Tessel::RegisterSceneTypes(types);
    Vesk::Plugins::RegisterLauncherTypes(types);
    host->version = "3.1.0";
    Tessel::ScriptMachine lua;
    try {
        lua.Run(R"(
            local C = Vesk.Plugins.Common
            local list = C.UrlList()
            assert(list.baseUrl == "")
            list.updateUrl = "a/{1}/{0}"
            list.useBackup = "a/|b/"
            list:LoadConfig("#3.0.0-3.9.9 three")
            list:SetBackupState()
            assert(list.updateUrl == "b/three/{0}", list.updateUrl)
            assert(C.DriverConfig.defaultFrame == 30 and C.DriverConfig.lowFrame == 10)
            assert(C.DriverConfig.urlList == nil and C.DriverConfig.urlListContent == nil)
            assert(C.DriverConfig.isCheckUpdate == false)
            C.DriverConfig.urlList = list
            C.DriverConfig.urlListContent = "{}"
            C.DriverConfig.isCheckUpdate = true
        )",
                "=test");
    } catch (const Tessel::LuaError& e) {
        ADD_FAILURE() << e.what();
    }
    ASSERT_TRUE(DriverConfig::urlList);
    EXPECT_EQ(DriverConfig::urlList->updateUrl, "b/three/{0}");
    EXPECT_EQ(DriverConfig::urlListContent, Tessel::ToBytes("{}"));
    EXPECT_TRUE(DriverConfig::isCheckUpdate);
}
