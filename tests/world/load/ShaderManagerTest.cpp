/*
 * Boots the shader manager from packed bundles and checks how it answers a name: from the loaded
 * list, then from the engine's own shaders, then with the default shader, and with null when that
 * is missing too. The manager is one shared instance, so Destroy has to come between two boots in
 * a test. Much of the outcome shows only in the log, which the tests empty after booting so that
 * later counts cover the lookups alone. The last test uses the asset dictionary directly, without
 * the manager.
 */
#include <gtest/gtest.h>

#include "engine/render/Shader.h"
#include "world/load/AssetLoadDict.h"
#include "world/load/WorldLoadTest.h"
#include "world/shader/ShaderManager.h"

using namespace VeskTest;
using Vesk::VeskEngine::Game::AssetLoadDict;
using Vesk::VeskEngine::Game::ShaderManager;

namespace {

// One source holds both stages, and the VERTEX or FRAGMENT define picks the one to compile. The
// packed shaders can share it because the tests tell them apart by name and never draw with them.
const char* kShader =
    "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
    "#ifdef FRAGMENT\nout highp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";

struct Shaders : WorldLoadTest {
    /// The all-shader bundle with its variant list, and the shader list with the default shader
    /// and one more.
    void PackShaders(bool withDefault = true) {
        PackFiles("Vesk/Shaders/AllShader.ab", {File("CurShaderVariants.txt", "Game/Water FOG\n")});
        std::vector<VeskPack::SourceFile> files = {File("Game/Water.glsl", kShader)};
        std::vector<std::string> names = {"Game/Water"};
        if (withDefault) {
            files.push_back(File("Q5/Unlit/Texture.glsl", kShader));
            names.push_back("Q5/Unlit/Texture");
        }
        files.push_back(ListTemplate("ShaderList", names));
        PackFiles("Vesk/Shaders/ShaderList.ab", std::move(files));
    }
    // Returns the number of callbacks instead of a yes or no, so that a doubled one shows up as 2.
    // The wait uses EXPECT_TRUE because gtest's ASSERT macros return without a value and do not
    // compile in a function returning int.
    int InitAndWait() {
        int calls = 0;
        ShaderManager::Instance()->Init(ShaderManager::OnLoaded::FromLambda([&calls] { ++calls; }));
        EXPECT_TRUE(FramesUntil([&] { return calls > 0; }));
        Frames(3);
        return calls;
    }
    // Takes the lines out of the log as it counts, so each call sees just what was logged since
    // the previous one. A line counts once however often it holds the text.
    int Count(const std::string& text) {
        int n = 0;
        for (const auto& line : TakeLines()) n += line.find(text) != std::string::npos;
        return n;
    }
};

}  // namespace

TEST_F(Shaders, FindsListedShadersThenTheEngineOnesThenTheDefault) {
    PackShaders();
    EXPECT_EQ(InitAndWait(), 1);
    TakeLines();

    Tessel::Shader* water = ShaderManager::Instance()->FindShader("Game/Water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->name(), "Game/Water");
    EXPECT_EQ(Count("ShaderList"), 0);  // no warning for a listed shader

    Tessel::Shader* builtin = ShaderManager::Instance()->FindShader("Unlit/Color");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin, Tessel::Shader::Find("Unlit/Color"));
    EXPECT_EQ(Count("在ShaderList中找不到shader：Unlit/Color"), 1);

    Tessel::Shader* fallback = ShaderManager::Instance()->FindShader("No/Such");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->name(), "Q5/Unlit/Texture");
    // The earlier warning for Unlit/Color holds this text as well; it would make the count 3 if
    // the previous Count had not removed it.
    EXPECT_EQ(Count("找不到shader"), 2);  // not in the list, and replaced by the default

    ShaderManager::Instance()->Destroy();
    // Before Destroy the same name was answered with the default shader; now that one is gone too.
    EXPECT_EQ(ShaderManager::Instance()->FindShader("No/Such"), nullptr);
    EXPECT_EQ(LoadedBundles(), 0u);
}

TEST_F(Shaders, AMissingDefaultGivesNullAndMissingBundlesStillFinishTheBoot) {
    PackShaders(false);
    EXPECT_EQ(InitAndWait(), 1);
    TakeLines();
    EXPECT_EQ(ShaderManager::Instance()->FindShader("No/Such"), nullptr);
    EXPECT_EQ(Count("默认的shader也找不到：Q5/Unlit/Texture"), 1);
    ShaderManager::Instance()->Destroy();

    // Neither bundle there: both failures are logged and the callback still comes, once.
    std::filesystem::remove_all(scratch.path() / "pkg/Vesk/Shaders");
    EXPECT_EQ(InitAndWait(), 1);
    EXPECT_EQ(Count("Load AllShader Error!"), 1);
}

TEST_F(Shaders, ACallbackThatThrowsIsLogged) {
    PackShaders();
    bool called = false;
    ShaderManager::Instance()->Init(ShaderManager::OnLoaded::FromLambda([&called] {
        // Set before the throw, otherwise the wait below would never see that the callback ran.
        called = true;
        throw std::runtime_error("boom");
    }));
    ASSERT_TRUE(FramesUntil([&] { return called; }));
    EXPECT_EQ(Count("ShaderManager OnShaderListLoaded onLoaded callback error boom"), 1);
}

TEST_F(Shaders, AnAssetListKeepsTheLaterOfTwoNamesAndAnswersByType) {
    // Two shader files of one object name cannot share a bundle, so the list names one asset twice
    // among an empty entry: the dictionary keeps one entry and logs the empty one by its index.
    PackFiles("Vesk/Lists/L.ab",
              {File("a.glsl", kShader), File("b.txt", "text"), ListTemplate("L", {"a", "", "b", "a"})});
    auto dict = std::make_shared<AssetLoadDict>();
    std::vector<std::pair<bool, std::string>> results;
    // The last argument comes back untouched in param. It has to be a std::string: a bare "p"
    // would be stored as a const char*, and the any_cast in the handler would throw.
    dict->Load("Vesk/Lists/L", AssetLoadDict::LoadHandle::FromLambda([&](bool ok, const std::any& param) {
                   results.emplace_back(ok, std::any_cast<std::string>(param));
               }),
               std::string("p"));
    ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<std::pair<bool, std::string>>{{true, "p"}}));
    // The four entries "a", "", "b", "a" come down to two names.
    EXPECT_EQ(dict->size(), 2u);
    EXPECT_NE(dict->GetAsset<Tessel::Shader>("a"), nullptr);
    EXPECT_EQ(dict->GetAsset<Tessel::Shader>("b"), nullptr);  // a text, not a shader
    EXPECT_NE(dict->GetAsset("b"), nullptr);
    EXPECT_EQ(Count("Vesk/Lists/L AssetList idx:1 is null!"), 1);
    EXPECT_EQ(dict->assetListFilePath(), "");

    dict->DestroyAsset("b");
    EXPECT_EQ(dict->GetAsset("b"), nullptr);
    dict->Destroy();
    EXPECT_EQ(dict->size(), 0u);

    // A missing bundle answers false.
    dict->Load("Vesk/Lists/None", AssetLoadDict::LoadHandle::FromLambda(
                                      [&](bool ok, const std::any&) { results.emplace_back(ok, "none"); }));
    ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
    EXPECT_FALSE(results[1].first);
}
