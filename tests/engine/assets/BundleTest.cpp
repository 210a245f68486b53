/*
 * Checks what sound bundles promise: how names are listed and matched, when loads finish, how long
 * assets live and how new kinds are read. The tests pack small files, load them and compare what
 * comes out. Direct loads give their result at once, while asynchronous ones and the sweep of
 * unused assets finish inside the next frame, so Frame must run before their result is checked.
 * Several tests share the same four text files, and their counts rest on them.
 */
#include <cstdlib>

#include "engine/assets/Assets.h"
#include "engine/assets/AssetsFixture.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/SafeFile.h"
#include "engine/scene/Routine.h"

using namespace Tessel;
namespace {

struct Bundles : AssetsTest::AssetsFixture {};

// Chosen for the edges of naming: a name with two dots, where just the last ending is cut off,
// names in folders, and an empty file without an ending. A file added here changes the counts of 4
// below.
const std::vector<std::pair<std::string, std::string>> TextFiles{
    {"b.txt", "bee"},
    {"Lua/x.LuaStart.lua", "return 1"},
    {"ui/Icons.txt", "icons"},
    {"de", ""},
};

class Loader : public Component {};

// The request is taken by value, so the routine keeps it alive while it waits. resumedAt is
// written after the wait and must still exist then.
Routine AwaitBundle(std::shared_ptr<BundleRequest> request, int* resumedAt) {
    co_await *request;
    *resumedAt = Clock::Instance().frameCount();
}

}  // namespace

TEST_F(Bundles, ListsAssetsInOrderAndFindsThemByName) {
    Bundle* bundle = Bundle::LoadFromMemory(Pack("Vesk/Lua/lua.ab", TextFiles));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "Vesk/Lua/lua.ab");
    // Sorted by source path, the last name of the list is the bundle's main asset by convention.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Lua/x.LuaStart", "b", "de", "ui/Icons"}));
    EXPECT_TRUE(bundle->GetAllScenePaths().empty());

    const struct {
        const char *ask, *text;
    } cases[] = {
        {"Lua/x.LuaStart", "return 1"},  // exact
        {"B", "bee"},                    // letter case
        {"icons", "icons"},              // the last segment
        {"x.LuaStart", "return 1"},
        {"de", ""},
    };
    for (const auto& c : cases) {
        auto* text = bundle->LoadAsset<TextAsset>(c.ask);
        ASSERT_NE(text, nullptr) << c.ask;
        EXPECT_EQ(text->text(), c.text) << c.ask;
    }
    EXPECT_EQ(bundle->LoadAsset("b"), bundle->LoadAsset("B")) << "an asset is made once";
    EXPECT_EQ(bundle->LoadAsset("b")->name(), "b");
    EXPECT_EQ(bundle->LoadAsset("missing"), nullptr);
    EXPECT_FALSE(bundle->Contains("missing"));
    EXPECT_EQ(bundle->LoadAllAssets().size(), 4u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Bundles, AnExactNameBeatsOneInOtherLetterCaseWhereverItLies) {
    // In the manifest's order: "Same", "b/same", "same".
    Bundle* bundle =
        Bundle::LoadFromMemory(Pack("many.ab", {{"same.lua", "lower"}, {"b/same.txt", "path"}, {"Same.txt", "upper"}}));
    ASSERT_NE(bundle, nullptr);
    const struct {
        const char *ask, *text;
    } cases[] = {
        {"same", "lower"},  // the last of the list
        {"Same", "upper"},  // the first
        {"SAME", "upper"},  // the first in other letter case
        {"b/SAME", "path"},
    };
    // For "same", the name "Same" differs in case and "b/same" matches just by its last segment,
    // so both are passed over for the exact name at the end of the list. "b/SAME" is matched as a
    // path, so its folder picks the right one.
    for (const auto& c : cases) {
        auto* text = bundle->LoadAsset<TextAsset>(c.ask);
        ASSERT_NE(text, nullptr) << c.ask;
        EXPECT_EQ(text->text(), c.text) << c.ask;
    }
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("sam"), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Bundles, ReadsArchivesThatInfoZipWrites) {
    // Info-ZIP gives its local headers other extra fields than its central ones, and stores what
    // does not shrink.
    const std::string text = "local M = {}\n" + std::string(3000, 'm') + "\nreturn M\n";
    scratch.Write("in/manifest.json", R"({"format": 1, "name": "zipped.ab", "assets": [)"
                                      R"({"name": "a", "kind": "TextAsset", "entry": "a.txt"},)"
                                      R"({"name": "s", "kind": "TextAsset", "entry": "s.bin"}]})");
    scratch.Write("in/a.txt", text);
    scratch.Write("in/s.bin", "stored as it is");
    // The manifest is named first because the loader wants it as the first entry. The option -n
    // .bin stores s.bin as it is, so a deflated and a stored entry are both read. The command
    // needs zip on the path.
    const std::string zip = "cd '" + scratch / "in" + "' && zip -q -n .bin ../zipped.ab manifest.json a.txt s.bin";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    Bundle* bundle = Bundle::LoadFromFile(scratch / "zipped.ab");
    ASSERT_NE(bundle, nullptr);
    auto* a = bundle->LoadAsset<TextAsset>("a");
    auto* stored = bundle->LoadAsset<TextAsset>("s");
    ASSERT_TRUE(a && stored);
    EXPECT_EQ(a->text(), text);
    EXPECT_EQ(stored->text(), "stored as it is");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Bundles, LoadsFromFileAndMemoryAtOnceAndInTheNextFrame) {
    const Bytes bytes = Pack("one.ab", TextFiles);
    const std::string path = scratch / "one.ab";
    ASSERT_TRUE(ReplaceFile(path, bytes));

    ASSERT_NE(Bundle::LoadFromFile(path), nullptr);
    Bundle::UnloadAllBundles(true);
    ASSERT_NE(Bundle::LoadFromMemory(bytes), nullptr);
    Bundle::UnloadAllBundles(true);

    auto* loader = SceneObject::Create("loader")->AddComponent<Loader>();
    for (bool fromFile : {true, false}) {
        auto request = fromFile ? Bundle::LoadFromFileAsync(path) : Bundle::LoadFromMemoryAsync(bytes);
        // Stays -1 if the routine never goes on, which then fails the comparison below.
        int resumedAt = -1;
        loader->StartRoutine(AwaitBundle(request, &resumedAt));
        EXPECT_FALSE(request->isDone());
        // If the load is asked for in frame 7, the request ends in frame 8 and the routine goes on
        // in that same frame, not one later.
        const int asked = Clock::Instance().frameCount();
        Frame();
        ASSERT_TRUE(request->isDone());
        ASSERT_NE(request->bundle(), nullptr);
        EXPECT_EQ(resumedAt, asked + 1) << "the routine goes on in the frame the load ends";
        EXPECT_EQ(request->bundle()->LoadAsset<TextAsset>("b")->text(), "bee");
        request->bundle()->Unload(true);
    }

    auto missing = Bundle::LoadFromFileAsync(scratch / "none.ab");
    Frame();
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->bundle(), nullptr);
    EXPECT_EQ(Bundle::LoadFromFile(scratch / "none.ab"), nullptr);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(Bundles, LoadsAssetsInTheNextFrame) {
    Bundle* bundle = Bundle::LoadFromMemory(Pack("one.ab", TextFiles));
    auto one = bundle->LoadAssetAsync("ui/Icons");
    auto all = bundle->LoadAllAssetsAsync();
    auto none = bundle->LoadAssetAsync("missing");
    EXPECT_FALSE(one->isDone());
    Frame();
    ASSERT_TRUE(one->isDone() && all->isDone() && none->isDone());
    ASSERT_NE(one->asset(), nullptr);
    EXPECT_EQ(one->asset(), bundle->LoadAsset("ui/Icons")) << "the asynchronous load hands out the same asset";
    EXPECT_EQ(all->allAssets().size(), 4u);
    EXPECT_EQ(none->asset(), nullptr);

    // A bundle unloaded before its load ends gives nothing.
    Bundle* other = Bundle::LoadFromMemory(Pack("two.ab", TextFiles));
    auto late = other->LoadAssetAsync("b");
    // The request outlives its bundle: it still reports that it is done, but has no asset to give.
    other->Unload(true);
    Frame();
    EXPECT_TRUE(late->isDone());
    EXPECT_EQ(late->asset(), nullptr);
}

TEST_F(Bundles, UnloadingKeepsOrDestroysWhatTheBundleMade) {
    for (bool destroy : {false, true}) {
        // A Ref turns false once its object is destroyed, where a raw pointer could not be tested.
        Ref<Bundle> bundle = Bundle::LoadFromMemory(Pack("one.ab", TextFiles));
        Ref<TextAsset> text = bundle->LoadAsset<TextAsset>("b");
        bundle->Unload(destroy);
        EXPECT_FALSE(bundle) << "an unloaded bundle tests false";
        EXPECT_EQ(static_cast<bool>(text), !destroy);
        if (!destroy) {
            EXPECT_EQ(text->text(), "bee");
        }
        EXPECT_EQ(Bundle::FindLoaded("one.ab"), nullptr);
    }
}

TEST_F(Bundles, UnloadsOneAssetAndMakesItAgainOnRequest) {
    Bundle* bundle = Bundle::LoadFromMemory(Pack("one.ab", TextFiles));
    Ref<Object> first = bundle->LoadAsset("b");
    // The bundle forgets the destroyed asset and makes a new one on the next request, so it must
    // still be loaded itself.
    Assets::UnloadAsset(first.Get());
    EXPECT_FALSE(first);
    Object* again = bundle->LoadAsset("b");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<TextAsset*>(again)->text(), "bee");

    SceneObject* object = SceneObject::Create("o");
    // A scene object and a bundle are objects but not assets, so they are turned down with an
    // exception.
    EXPECT_THROW(Assets::UnloadAsset(object), ArgumentError);
    EXPECT_THROW(Assets::UnloadAsset(bundle), ArgumentError);
}

TEST_F(Bundles, UnloadsTheAssetsThatNothingReferences) {
    auto files = TextFiles;
    files.push_back({"Kept.template.json", "{}"});
    files.push_back({"Dropped.template.json", "{}"});
    Bundle* bundle = Bundle::LoadFromMemory(Pack("one.ab", files));
    Ref<Object> held = bundle->LoadAsset("b");
    Ref<Object> loose = bundle->LoadAsset("de");
    auto* holder = SceneObject::Create("h")->AddComponent<AssetsTest::Holder>();
    holder->note = bundle->LoadAsset<TextAsset>("ui/Icons");
    // Just the template's root is held here, and that has to keep the whole template.
    holder->prefab = bundle->LoadAsset<Template>("Kept")->root();  // as a template reference gives it
    Ref<Object> dropped = bundle->LoadAsset("Dropped");
    loose = nullptr;
    // Kept by nothing once its bundle is gone.
    Bundle* other = Bundle::LoadFromMemory(Pack("two.ab", TextFiles));
    Ref<Object> orphan = other->LoadAsset("b");
    // Leaves the asset alive without its bundle, so that the Ref is its last holder.
    other->Unload(false);
    orphan = nullptr;
    const std::size_t before = Assets::LoadedCount();

    auto sweep = Assets::UnloadUnusedAssets();
    EXPECT_FALSE(sweep->isDone());
    EXPECT_EQ(Assets::LoadedCount(), before);
    Frame();
    EXPECT_TRUE(sweep->isDone());
    EXPECT_TRUE(held);
    EXPECT_TRUE(holder->note);
    EXPECT_TRUE(holder->prefab) << "a template lives while its root is held";
    EXPECT_TRUE(dropped);
    dropped = nullptr;
    // The four left are b, ui/Icons, Kept and Dropped. Letting go of Dropped does not lower the
    // count by itself; the next sweep does that.
    EXPECT_EQ(Assets::LoadedCount(), 4u) << "the loose asset and the orphan are gone";
    (void)Assets::UnloadUnusedAssets();
    Frame();
    EXPECT_EQ(Assets::LoadedCount(), 3u);
}

TEST_F(Bundles, ServesBuiltInResources) {
    auto* shader = Object::New<TextAsset>(ToBytes("void main() {}"));
    BuiltinResources::Instance().Add("Shaders/Default", shader);
    EXPECT_EQ(BuiltinResources::Instance().Load("Shaders/Default"), shader);
    // The name is matched as it was added, so an ending makes it another name.
    EXPECT_EQ(BuiltinResources::Instance().Load("Shaders/Default.glsl"), nullptr);
    auto request = BuiltinResources::Instance().LoadAsync("Shaders/Default");
    EXPECT_FALSE(request->isDone());
    Frame();
    EXPECT_EQ(request->asset(), shader);
    Frame();
    (void)Assets::UnloadUnusedAssets();
    Frame();
    // Nothing but the built-in resources holds the shader here, since a raw pointer does not count
    // as a reference.
    EXPECT_TRUE(Object::IsAlive(shader)) << "built-ins are never unloaded";
}

TEST_F(Bundles, ReadsKindsThatOtherFoldersRegister) {
    const std::string png("\x89PNG\r\n\x1a\n....", 12);
    const Bytes bytes = Pack("images.ab", {{"icon.png", png}});
    Bundle* bundle = Bundle::LoadFromMemory(bytes);
    EXPECT_EQ(bundle->LoadAsset("icon"), nullptr) << "no reader for the kind yet";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Texture"), std::string::npos) << errors[0];

    // The first function turns the entry's bytes into a shared value, here their count, and the
    // second makes the object from it. The failed load above is not remembered, so the same bundle
    // can use the new reader at once.
    Bundle::RegisterKind("Texture",
                         {[](Bytes b) -> AssetKind::Decoded { return std::make_shared<std::size_t>(b.size()); },
                          [](const AssetKind::Decoded& size, AssetContext& context) -> Object* {
                              auto* made = Object::New<TextAsset>(ToBytes(context.assetName()));
                              // The cast is unchecked, so it has to name the very type that the
                              // first function made.
                              made->set_name("size " + std::to_string(*std::static_pointer_cast<std::size_t>(size)));
                              return made;
                          }});
    Object* icon = bundle->LoadAsset("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name(), "size 12");
    auto request = bundle->LoadAllAssetsAsync();
    Frame();
    // The bundle holds one asset, so asset() of the whole load is that one, and not a second copy.
    EXPECT_EQ(request->asset(), icon);
}
