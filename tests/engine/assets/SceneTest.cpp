/*
 * Loads scenes out of a bundle held in memory and checks when they appear, what they replace and
 * how references inside them are resolved. A load is only requested by the call and takes effect
 * in the next frame, so each step calls Frame before looking at the result. The steps build on one
 * another: Town replaces what was there, Cave joins it and leaves again, and a failed load must
 * leave Town active.
 */
#include "engine/assets/AssetsFixture.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/scene/Scene.h"

using namespace Tessel;
using AssetsTest::Holder;

namespace {

struct Scenes : AssetsTest::AssetsFixture {};

// The Gate's fields refer forward to Tower, a later root, so references can be bound only once the
// whole scene has been built.
const std::vector<std::pair<std::string, std::string>> MapFiles{
    {"maps/Town.scene.json", R"({"roots": [
        {"name": "Gate", "components": [{"type": "Holder", "fields": {
            "other": {"object": "Tower/Top"}, "hand": {"object": "Tower", "component": "Tessel.Transform"},
            "note": {"asset": "sign"}}}]},
        {"name": "Tower", "children": [{"name": "Top"}]}]})"},
    {"maps/Cave.scene.json", R"({"roots": [{"name": "Bat"}]})"},
    {"sign.txt", "welcome"},
};

}  // namespace

TEST_F(Scenes, LoadInPlaceOrBesideAndUnload) {
    // The counter is static and outlives a test, so it is reset before anything is loaded.
    Holder::awakened = 0;
    Bundle* bundle = Bundle::LoadFromMemory(Pack("maps.ab", MapFiles));
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->isStreamedSceneBundle());
    // Cave comes first although MapFiles lists Town first.
    EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"maps/Cave.scene", "maps/Town.scene"}));
    auto& scenes = SceneManager::Instance();
    SceneObject::Create("leftover");

    scenes.LoadScene("Town");
    EXPECT_EQ(SceneObject::Find("Gate"), nullptr) << "a load takes effect in the next frame";
    Frame();
    Scene* town = scenes.activeScene();
    EXPECT_EQ(town->name(), "Town");
    EXPECT_EQ(town->rootCount(), 2);
    EXPECT_EQ(SceneObject::Find("leftover"), nullptr) << "a single load replaces the other scenes";
    SceneObject* gate = SceneObject::Find("Gate");
    ASSERT_NE(gate, nullptr);
    auto* holder = gate->GetComponent<Holder>();
    EXPECT_EQ(Holder::awakened, 1);
    EXPECT_EQ(holder->other.Get(), SceneObject::Find("Tower/Top"));
    EXPECT_EQ(holder->hand.Get(), SceneObject::Find("Tower")->transform());
    EXPECT_EQ(holder->note->text(), "welcome");

    // This load names the scene by its path, where the one above used the short name "Town"; the
    // active scene stays the same.
    scenes.LoadScene("maps/Cave.scene", LoadSceneMode::Additive);
    Frame();
    EXPECT_EQ(scenes.activeScene(), town);
    Scene* cave = scenes.GetSceneByName("Cave");
    ASSERT_NE(cave, nullptr);
    EXPECT_NE(SceneObject::Find("Bat"), nullptr);
    EXPECT_NE(SceneObject::Find("Gate"), nullptr);

    auto unload = scenes.UnloadSceneAsync(cave);
    Frame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(SceneObject::Find("Bat"), nullptr);

    scenes.LoadScene("Nowhere");
    Frame();
    EXPECT_EQ(scenes.activeScene(), town);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Nowhere"), std::string::npos);
}
