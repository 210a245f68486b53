/*
 * Covers templates: object trees described in JSON, built from a bundle without running and then
 * copied into a scene. The tests follow a description from its packed text through LoadAsset to
 * the components' fields, and on to Instantiate, where references inside the tree must move to the
 * copy while assets stay shared. The rest deals with references that cross bundles, descriptions
 * that must be refused, and chains of templates that refer to one another. The failing cases also
 * count live objects, since a refused template must leave nothing behind.
 */
#include "engine/assets/AssetsFixture.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/scene/Scene.h"

using namespace Tessel;
using AssetsTest::Holder;

namespace {

struct Templates : AssetsTest::AssetsFixture {};

// Object references are paths from the template's root, and an empty path means the root itself.
// Asset references look in the template's own bundle unless "bundle" names another. The component
// class is written both as "Test.Holder" and as plain "Holder", and both forms are accepted.
const char* HeroSource = R"({
  "name": "Hero", "layer": 5, "position": [1, 2, 3],
  "components": [{"type": "Test.Holder", "fields": {
      "speed": 2.5, "label": "hi",
      "hand": {"object": "Arm/Hand"}, "other": {"object": ""},
      "note": {"asset": "note"},
      "list": [{"asset": "note"}, null, {"asset": "Icon", "bundle": "common.ab"}],
      "prefab": {"asset": "Sword"}}}],
  "children": [{"name": "Arm", "active": false,
                "children": [{"name": "Hand", "rotation": {"x": 0, "y": 90, "z": 0},
                              "components": [{"type": "Holder"}]}]}]
})";

const std::vector<std::pair<std::string, std::string>> HeroFiles{
    {"Hero.template.json", HeroSource},
    {"note.txt", "a note"},
    {"Sword.template.json", R"({"components": [{"type": "Holder", "enabled": false}]})"},
};

}  // namespace

TEST_F(Templates, ReadsTheTreeAndItsFieldsWithoutRunningIt) {
    Holder::awakened = 0;
    Bundle* bundle = Bundle::LoadFromMemory(Pack("ui.ab", HeroFiles));
    auto* hero = bundle->LoadAsset<Template>("Hero");
    ASSERT_NE(hero, nullptr) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(Holder::awakened, 0) << "a template never runs";

    SceneObject* root = hero->root();
    EXPECT_EQ(hero->name(), "Hero");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(root->scene(), nullptr);
    auto* holder = root->GetComponent<Holder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->speed, 2.5f);
    EXPECT_EQ(holder->label, "hi");
    Transform* hand = root->transform()->Find("Arm/Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(holder->hand.Get(), hand);
    EXPECT_EQ(holder->other.Get(), root);
    EXPECT_EQ(hand->localEulerAngles(), Vector3(0, 90, 0));
    EXPECT_EQ(holder->note.Get(), bundle->LoadAsset("note"));
    ASSERT_EQ(holder->list.size(), 3u);
    EXPECT_EQ(holder->list[0].Get(), holder->note.Get());
    // A null entry still takes its place in the list, so the third reference stays at index 2.
    EXPECT_FALSE(holder->list[1]);
    EXPECT_FALSE(holder->list[2]) << "common.ab is not loaded";
    // The missing bundle is only a warning: the template loads all the same, with that one
    // reference empty.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("common.ab"), std::string::npos) << warnings[0];
    // A template where a scene object is expected stands for its root.
    auto* sword = bundle->LoadAsset<Template>("Sword");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(holder->prefab.Get(), sword->root());
    EXPECT_FALSE(sword->root()->GetComponent<Holder>()->enabled());

    SceneObject* copy = hero->Instantiate();
    EXPECT_EQ(copy->scene(), SceneManager::Instance().activeScene());
    EXPECT_EQ(copy->name(), "Hero");
    // The tree holds two Holders, one on the root and one on Hand. Only the root's wakes, because
    // Hand sits under Arm, which is stored as inactive.
    EXPECT_EQ(Holder::awakened, 1) << "the copy runs; its inactive arm does not";
    auto* copied = copy->GetComponent<Holder>();
    EXPECT_EQ(copied->hand.Get(), copy->transform()->Find("Arm/Hand")) << "references point into the copy";
    EXPECT_EQ(copied->note.Get(), holder->note.Get()) << "assets are shared";
    EXPECT_FALSE(copy->transform()->GetChild(0)->sceneObject()->activeSelf());

    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = sword->Instantiate(parent->transform());
    EXPECT_EQ(child->transform()->parent(), parent->transform());
    EXPECT_TRUE(errors.empty());
}

TEST_F(Templates, ReferToAnotherBundleWhileItIsLoaded) {
    auto packed = VeskPack::PackBundle("ui.ab", {{"Hero.template.json", ToBytes(HeroSource)},
                                                 {"note.txt", ToBytes("n")},
                                                 {"Sword.template.json", ToBytes("{}")}});
    // Only references with a "bundle" member count as dependencies, so "note" and "Sword" add
    // none.
    ASSERT_EQ(packed.dependencies.size(), 1u);
    EXPECT_EQ(packed.dependencies.begin()->first, "common.ab");

    // The common bundle is loaded before the hero, so the reference to Icon finds its asset and no
    // warning is logged.
    Bundle* common = Bundle::LoadFromMemory(Pack("common.ab", {{"Icon.txt", "icon"}}));
    Bundle* ui = Bundle::LoadFromMemory(packed.bytes);
    auto* hero = ui->LoadAsset<Template>("Hero");
    ASSERT_NE(hero, nullptr);
    auto* holder = hero->root()->GetComponent<Holder>();
    EXPECT_EQ(holder->list[2].Get(), common->LoadAsset("Icon"));
    EXPECT_TRUE(warnings.empty());

    // Unloading the other bundle with its objects leaves the reference empty, never dangling.
    common->Unload(true);
    EXPECT_FALSE(holder->list[2]);
}

TEST_F(Templates, BadDescriptionsGiveAnErrorLineAndNoObject) {
    // Each row is packed as the template "Bad" and must fail with an error containing its reason.
    // The row with "prefab" names "Bad" itself, so loading it would need the very template that is
    // being built.
    const struct {
        const char *source, *reason;
    } cases[] = {
        {R"({"components": [{"type": "Test.Nothing"}]})", "unknown component class"},
        {R"({"components": [{"type": "Holder", "fields": {"speeed": 1}}]})", "no stored field speeed"},
        {R"({"components": [{"type": "Holder", "fields": {"speed": "fast"}}]})", "speed"},
        {R"({"components": [{"type": "Holder", "fields": {"hand": {"object": "Nowhere"}}}]})", "Nowhere"},
        {R"({"components": [{"type": "Holder", "fields": {"prefab": {"asset": "Bad"}}}]})", "refers to itself"},
        {R"({"colour": "red"})", "unknown member"},
        {R"({"layer": 40})", "layer"},
        {R"({"children": [[]]})", "not a JSON object"},
        {R"({"components": [{"type": "Tessel.Transform"}]})", "one transform"},
    };
    for (const auto& c : cases) {
        // Errors are cleared for each row, so that the check for exactly one line below counts
        // only the current template's.
        errors.clear();
        Bundle* bundle = Bundle::LoadFromMemory(Pack("bad.ab", {{"Bad.template.json", c.source}}));
        ASSERT_NE(bundle, nullptr);
        // Counted after the bundle is loaded, so the bundle itself does not show up as a
        // difference.
        const std::size_t live = Object::LiveCount();
        EXPECT_EQ(bundle->LoadAsset("Bad"), nullptr) << c.source;
        EXPECT_EQ(Object::LiveCount(), live) << "nothing is left of a failed template: " << c.source;
        ASSERT_EQ(errors.size(), 1u) << c.source;
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        bundle->Unload(true);
    }
}

TEST_F(Templates, LongChainsOfReferencesAreRefused) {
    // Each template refers to the next; a hostile bundle could chain thousands to exhaust the stack.
    auto chain = [](int length) {
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < length; ++i) {
            // Every template but the last names its successor, and the last holds null. With
            // length 8, T0 refers to T1 and so on up to T7, which ends the chain.
            std::string next = i + 1 < length ? R"({"asset": "T)" + std::to_string(i + 1) + "\"}" : "null";
            files.push_back({"T" + std::to_string(i) + ".template.json",
                             R"({"components": [{"type": "Holder", "fields": {"prefab": )" + next + "}}]}"});
        }
        return files;
    };
    Bundle* shortChain = Bundle::LoadFromMemory(Pack("short.ab", chain(8)));
    EXPECT_NE(shortChain->LoadAsset("T0"), nullptr);
    EXPECT_TRUE(errors.empty());

    Bundle* longChain = Bundle::LoadFromMemory(Pack("long.ab", chain(100)));
    const std::size_t live = Object::LiveCount();
    // Loading T0 pulls in the templates behind it one inside another. A chain of 8 passes and one
    // of 100 is refused, so the depth limit lies between them.
    EXPECT_EQ(longChain->LoadAsset("T0"), nullptr);
    // The refusal gives a single error line, not one for each template on the way back up, and the
    // count below shows that the templates already begun are gone too.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("too deeply"), std::string::npos) << errors[0];
    EXPECT_EQ(Object::LiveCount(), live);
}
