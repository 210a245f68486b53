/*
 * Checks how BVHelper loads the launcher's texts from a bundle and looks them up by key. A test
 * writes bundles into the packaged ("pkg") or persistent ("res") tree, runs the loading routine
 * over frames and then queries keys. A key without a text comes back as itself, so the launcher
 * has something to show before or without a load. A failed load logs a line and leaves the earlier
 * texts in place.
 */
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "pack/BundleWriter.h"
#include "platform/BVHelper.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/RegisterPlatformTypes.h"
#include "platform/WebTest.h"

using Vesk::Plugins::Common::BVHelper;

namespace {

struct LauncherTexts : VeskTest::PlatformFrameTest {
    /// A bundle at `relative` below the scratch folder whose one text asset holds `json`, as it is.
    void WriteTexts(const std::string& relative, const std::string& json) {
        // The bundle's inner name is the same for each copy; `relative` alone decides which tree
        // and variant it belongs to.
        const auto packed =
            VeskPack::PackBundle("Vesk/Driver/INContent.ab", {{"INContent.txt", Tessel::ToBytes(json)}});
        scratch.Write(relative, std::string(packed.bytes.begin(), packed.bytes.end()));
    }

    /// Runs the loading routine to its end.
    bool Load() {
        auto routine = BVHelper::InitI18NContent();
        const auto handle = Vesk::Plugins::Base::BaseCoroutineHelper::Instance().StartCoroutine(routine);
        // True means that the routine has ended, not that texts were read: the failing cases below
        // return true as well.
        return VeskTest::RunFramesUntil([&] { return routine.done(); });
    }
};

}  // namespace

TEST_F(LauncherTexts, KeysStandForThemselvesUntilTheTextsAreLoaded) {
    EXPECT_EQ(BVHelper::I18NGetContent("Retry"), "Retry");
    // An absent key gives an empty string, before and after loading alike.
    EXPECT_EQ(BVHelper::I18NGetContent(std::nullopt), "");

    WriteTexts("pkg/Vesk/Driver/INContent.ab", R"({"Retry": "再试一次", "Exit": "", "Prompt": "packaged"})");
    WriteTexts("res/Vesk/Driver/INContent.ab", R"({"Retry": "重试", "Exit": ""})");  // the persistent copy wins
    ASSERT_TRUE(Load());
    EXPECT_TRUE(Logged("INContent文件获取成功，i18nContent初始化完毕"));
    EXPECT_EQ(BVHelper::I18NGetContent("Retry"), "重试");
    EXPECT_EQ(BVHelper::I18NGetContent("Exit"), "");  // an empty text is a text
    // "Prompt" exists in the packaged copy alone. Getting the key back shows that the persistent
    // copy replaces the packaged one and is not merged with it.
    EXPECT_EQ(BVHelper::I18NGetContent("Prompt"), "Prompt");
    EXPECT_EQ(BVHelper::I18NGetContent(std::nullopt), "");

    BVHelper::ClearI18NContent();
    EXPECT_EQ(BVHelper::I18NGetContent("Retry"), "Retry");
}

TEST_F(LauncherTexts, AnotherMapContentReadsItsOwnFile) {
    // Both files exist, so ignoring the setting would show as "cn" and not as a failed load.
    WriteTexts("pkg/Vesk/Driver/INContent.ab", R"({"Retry": "cn"})");
    WriteTexts("pkg/VeskBrookvale/tw/Vesk/Driver/INContent.ab", R"({"Retry": "tw"})");
    BVHelper::brookvaleMapContent = "tw";
    ASSERT_TRUE(Load());
    EXPECT_EQ(BVHelper::I18NGetContent("Retry"), "tw");
}

TEST_F(LauncherTexts, UnreadableTextsLeaveTheOnesBeforeAfterAnErrorLine) {
    WriteTexts("pkg/Vesk/Driver/INContent.ab", R"({"Retry": "first"})");
    ASSERT_TRUE(Load());
    // Drops the lines of the good load, so the checks below see those of the failing ones.
    TakeLines();
    const struct {
        // From top to bottom: no file, valid JSON that is no object, a value that is no string,
        // and JSON cut short. `line` is a part of the expected log line.
        const char *json, *line;
    } cases[] = {
        {nullptr, "INContent文件加载失败，i18nContent将使用初始化的空值"},  // no file at all
        {"[1, 2]", "SimpleLoader onLoadFinished call error"},
        {R"({"Retry": 3})", "the launcher text Retry is not a text"},
        {"{\"Retry\": ", "not a JSON object"},
    };
    for (const auto& c : cases) {
        // Removed in each round; otherwise the null case would find the bundle of the load before.
        std::filesystem::remove(scratch.path() / "pkg/Vesk/Driver/INContent.ab");
        if (c.json) WriteTexts("pkg/Vesk/Driver/INContent.ab", c.json);
        ASSERT_TRUE(Load()) << c.line;
        EXPECT_TRUE(Logged(c.line)) << c.line;
        EXPECT_EQ(BVHelper::I18NGetContent("Retry"), "first") << c.line;
    }
}

TEST_F(LauncherTexts, ScriptsLookTextsUp) {
    Tessel::RegisterSceneTypes(Tessel::TypeRegistry::Instance());
    Vesk::Plugins::RegisterPlatformTypes(Tessel::TypeRegistry::Instance());
    WriteTexts("pkg/Vesk/Driver/INContent.ab", R"({"Prompt": "提示"})");
    ASSERT_TRUE(Load());
    Tessel::ScriptMachine lua;
    // Lua sees the same rules: a known key gives its text, an unknown one gives itself, and nil
    // acts like the absent key.
    lua.Run(R"lua(
        local H = Vesk.Plugins.Common.BVHelper
        assert(H.I18NGetContent("Prompt") == "提示")
        assert(H.I18NGetContent("Exit") == "Exit")
        assert(H.I18NGetContent(nil) == "")
    )lua",
            "=test");
}
