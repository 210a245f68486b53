#include <gtest/gtest.h>

#include "launcher/Driver.h"
#include "launcher/DriverConfig.h"
#include "launcher/DriverDownloadStatusUtil.h"
#include "launcher/UrlList.h"

using Vesk::Plugins::Common::DriverConfig;
using Vesk::Plugins::Common::UrlList;
using Vesk::Plugins::Utils::DriverDownloadStatusUtil;

TEST(DriverDownloadStatusUtil, SwitchesOnlyToABackupNamedAsOldBarNew) {
    // The switch holds for the rest of the run, so the one usable backup comes last.
    const struct {
        const char* useBackup;
        bool switches;
    } cases[] = {{"", false}, {"127.0.0.1:1", false}, {"a|b|c", false}, {"127.0.0.1:1|127.0.0.1:2", true}};
    for (const auto& c : cases) {
        DriverConfig::urlList = UrlList::FromJson(R"({"configFileUrl": "http://127.0.0.1:1/config.txt?t={0}",
            "updateUrl": "http://127.0.0.1:1/{1}", "useBackup": ")" +
                                                  std::string(c.useBackup) + R"("})");
        DriverDownloadStatusUtil::SetDownloadConfigData(Driver::downloadTypeDataAry()[Driver::DOWNLOADTYPE_CONFIG]);
        DriverDownloadStatusUtil::OnDownLoadFailed(nullptr, nullptr, "config.txt");
        EXPECT_EQ(DriverDownloadStatusUtil::isInBackupStatus(), c.switches) << c.useBackup;
        const bool moved = DriverConfig::urlList->configFileUrl.find("127.0.0.1:2") != std::string::npos;
        EXPECT_EQ(moved, c.switches) << DriverConfig::urlList->configFileUrl;
        EXPECT_TRUE(DriverDownloadStatusUtil::isInited());  // only a success ends the step
        DriverDownloadStatusUtil::OnDownLoadSuccess();
        EXPECT_FALSE(DriverDownloadStatusUtil::isInited());
    }
}
