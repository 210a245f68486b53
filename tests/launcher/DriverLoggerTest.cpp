#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/scene/Console.h"
#include "engine/scene/SceneObject.h"
#include "launcher/Driver.h"
#include "platform/PlatformPaths.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> LogFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(DriverLogger, TheLauncherStartsTheLoggerWhenItSetsTheLevels) {
    VeskTest::Scratch scratch;
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(scratch.path().string());
    Tessel::Console::Instance().SetEcho(false);
    const std::vector<std::string> earlier = {"log_game00010100000001.txt", "log_game00010100000002.txt",
                                              "log_game00010100000003.txt", "log_game00010100000004.txt",
                                              "log_game00010100000005.txt"};
    for (const auto& name : earlier) scratch.Write("log/" + name, "old\n");

    // A launcher whose root is as the scene has it, so that it logs nothing of its own.
    auto* root = Tessel::SceneObject::Create("UDriverRoot");
    root->AddComponent<Tessel::RectTransform>();
    root->AddComponent<Tessel::CanvasScaler>();
    auto* object = Tessel::SceneObject::Create("Driver");
    object->SetActive(false);
    object->AddComponent<Driver>()->uDriverRoot = root;
    object->SetActive(true);  // Awake

    const auto files = LogFiles(scratch.path() / "log");
    ASSERT_EQ(files.size(), 3u) << "the two newest earlier files and a new one";
    EXPECT_EQ(files[0], earlier[3]);
    EXPECT_EQ(files[1], earlier[4]);
    Tessel::Console::Instance().Log(Tessel::LogKind::Warning, "engine says", "at frame 3");
    EXPECT_NE(scratch.Read("log/" + files[2]).find(" [SYS_WARNING]: engine says\nat frame 3"), std::string::npos);
}
