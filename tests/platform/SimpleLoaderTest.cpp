#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/DownloadHandlerBundle.h"
#include "pack/BundleWriter.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/PathUtils.h"
#include "platform/SimpleLoader.h"
#include "platform/WebTest.h"

using VeskTest::RunFramesUntil;

using namespace Vesk::Plugins::Utils;
using Loaded = SimpleLoader::LoadedObject;

namespace {

/// What a loader handed over, read inside the callback as its callers do.
struct Outcome {
    int calls = 0;
    std::optional<std::string> text;
    Tessel::Ref<Tessel::Object> object;
    bool handler = false, empty = false;
};

struct Loads : VeskTest::PlatformFrameTest {
    void WriteBundle(const std::string& relative, std::vector<VeskPack::SourceFile> files) {
        const auto packed = VeskPack::PackBundle(relative, std::move(files));
        scratch.Write(relative, std::string(packed.bytes.begin(), packed.bytes.end()));
    }

    static SimpleLoader::OnLoadFinished Finished(Outcome& o) {
        return SimpleLoader::OnLoadFinished::FromLambda([&o](const Loaded& obj) {
            ++o.calls;
            o.empty = std::holds_alternative<std::monostate>(obj);
            o.handler = std::holds_alternative<std::shared_ptr<Tessel::DownloadHandler>>(obj);
            if (const auto* object = std::get_if<Tessel::Ref<Tessel::Object>>(&obj)) o.object = *object;
            if (const auto* text = std::get_if<std::string>(&obj)) o.text = *text;
            if (const auto* bytes = std::get_if<Tessel::Bytes>(&obj)) o.text = std::string(Tessel::AsText(*bytes));
            if (o.handler || o.object) o.text = SimpleLoader::GetText(obj);
        });
    }

    /// Starts the routine on the routine host and runs frames until it has called back.
    static bool Run(Tessel::Routine routine, const Outcome& o) {
        Vesk::Plugins::Base::BaseCoroutineHelper::Instance().StartCoroutine(routine);
        return RunFramesUntil([&] { return o.calls > 0; });
    }
};

}  // namespace

TEST_F(Loads, BundlePathsGiveTheMainAssetAndOtherPathsTheFile) {
    WriteBundle("pkg/a/x.ab", {{"a_first.txt", Tessel::ToBytes("first")}, {"b_last.txt", Tessel::ToBytes("last")}});
    for (const char* file : {"pkg/a/x.AB", "pkg/a/x.abc", "pkg/a/noext"})
        scratch.Write(file, std::string("file ") + file);
    scratch.Write("pkg/a/both.txt", "packaged");
    scratch.Write("res/a/both.txt", "persistent");

    const struct {
        const char* path;
        bool persistentFirst;
        const char* text;
        bool asset;  // a bundle's asset, else a download handler
    } cases[] = {
        {"a/x.ab", false, "last", true},  // the last of the asset names
        {"a/x.AB", false, "file pkg/a/x.AB", false},
        {"a/x.abc", false, "file pkg/a/x.abc", false},
        {"a/noext", true, "file pkg/a/noext", false},  // no persistent copy: the packaged one
        {"a/both.txt", true, "persistent", false},
        {"a/both.txt", false, "packaged", false},
    };
    for (const auto& c : cases) {
        Outcome o;
        ASSERT_TRUE(Run(SimpleLoader::Load(c.path, Finished(o), nullptr, c.persistentFirst), o)) << c.path;
        EXPECT_EQ(o.calls, 1) << c.path;
        EXPECT_EQ(o.text, c.text) << c.path;
        EXPECT_EQ(o.handler, !c.asset) << c.path;
        if (c.asset) {
            // The bundle is gone, its asset lives on.
            EXPECT_TRUE(o.object) << c.path;
            EXPECT_EQ(Tessel::Bundle::FindLoaded("a/x.ab"), nullptr);
            EXPECT_TRUE(Tessel::Bundle::GetAllLoadedBundles().empty());
        }
    }
}

TEST_F(Loads, MissingFilesCallBackWithNull) {
    Outcome file, bundle;
    ASSERT_TRUE(Run(SimpleLoader::Load("none.txt", Finished(file), nullptr, true), file));
    EXPECT_TRUE(file.empty);
    EXPECT_TRUE(Logged("[SimpleLoader] load failed (" + PathUtils::GetSAResURI("none.txt") + ")-("));

    ASSERT_TRUE(Run(SimpleLoader::Load("none.ab", Finished(bundle), nullptr, false), bundle));
    EXPECT_TRUE(bundle.empty);
    const std::string real = PathUtils::GetSAResRealFilePath("none.ab");
    const auto lines = TakeLines();
    std::vector<std::string> ours;
    for (const auto& line : lines)
        if (line.find("load successful (") != std::string::npos ||
            line.find("ab load not have ab(") != std::string::npos)
            ours.push_back(line);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_NE(ours[0].find("load successful (" + real + ")"), std::string::npos) << ours[0];
    EXPECT_NE(ours[1].find("ab load not have ab(" + real + ")"), std::string::npos) << ours[1];
}

TEST_F(Loads, ProgressIsToldInTheFirstStepAndCallbackFailuresAreLogged) {
    WriteBundle("pkg/b.ab", {{"note.txt", Tessel::ToBytes("n")}});
    scratch.Write("pkg/c.txt", "c");
    for (const char* path : {"b.ab", "c.txt"}) {
        int progressCalls = 0;
        Outcome o;
        auto progress = SimpleLoader::OnProgress::FromLambda([&progressCalls](float) {
            ++progressCalls;
            throw std::runtime_error("p!");
        });
        auto finished = SimpleLoader::OnLoadFinished::FromLambda([&o](const Loaded&) {
            ++o.calls;
            throw std::runtime_error("f!");
        });
        Vesk::Plugins::Base::BaseCoroutineHelper::Instance().StartCoroutine(
            SimpleLoader::Load(path, finished, progress, false));
        EXPECT_EQ(progressCalls, 1) << path;  // before any frame
        ASSERT_TRUE(RunFramesUntil([&] { return o.calls > 0; })) << path;
        const auto lines = TakeLines();
        auto has = [&](const std::string& text) {
            for (const auto& line : lines)
                if (line.find(text) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(has("SimpleLoader onProgress call error (")) << path;
        EXPECT_TRUE(has(")(p!)")) << path;
        EXPECT_TRUE(has("SimpleLoader onLoadFinished call error (")) << path;
        EXPECT_TRUE(has(")(f!)")) << path;
    }
    EXPECT_TRUE(Tessel::Bundle::GetAllLoadedBundles().empty());  // unloaded although the callback failed
}

TEST_F(Loads, TypedLoadsHandOverTextBytesAndBundles) {
    Tessel::DownloadHandlerBundle::Register();
    scratch.Write("pkg/t.txt", "text body");
    WriteBundle("pkg/d.ab", {{"note.txt", Tessel::ToBytes("n")}});
    Outcome text, bytes, bundle, missing;
    ASSERT_TRUE(Run(SimpleLoader::LoadText("t.txt", Finished(text), nullptr, false), text));
    EXPECT_EQ(text.text, "text body");
    ASSERT_TRUE(Run(SimpleLoader::LoadBytes("t.txt", Finished(bytes), nullptr, false), bytes));
    EXPECT_EQ(bytes.text, "text body");
    ASSERT_TRUE(Run(SimpleLoader::LoadAB("d.ab", Finished(bundle), nullptr, false), bundle));
    auto* ab = dynamic_cast<Tessel::Bundle*>(bundle.object.Get());
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->GetAllAssetNames(), std::vector<std::string>{"note"});
    ab->Unload(true);
    TakeLines();
    ASSERT_TRUE(Run(SimpleLoader::LoadText("gone.txt", Finished(missing), nullptr, false), missing));
    EXPECT_TRUE(missing.empty);
    EXPECT_TRUE(Logged("[SimpleLoader] LoadUWRData load failed (" + PathUtils::GetSAResURI("gone.txt") + ")-("));
}

TEST_F(Loads, MainAssetsFallBackOnlyWhenLoadedAtOnce) {
    WriteBundle("pkg/m.ab", {{"one.txt", Tessel::ToBytes("1")}, {"two.txt", Tessel::ToBytes("2")}});
    Tessel::Ref<Tessel::Bundle> ab = Tessel::Bundle::LoadFromFile(PathUtils::GetSAResRealFilePath("m.ab"));
    ASSERT_TRUE(ab);
    auto textOf = [](Tessel::Object* object) {
        auto* asset = dynamic_cast<Tessel::TextAsset*>(object);
        return asset ? asset->text() : "(none)";
    };
    EXPECT_EQ(textOf(AssetBundleExtensions::GetMainAsset(ab.Get(), "one")), "1");
    EXPECT_EQ(textOf(AssetBundleExtensions::GetMainAsset(ab.Get(), "nope")), "2");
    EXPECT_EQ(textOf(AssetBundleExtensions::GetMainAsset(ab.Get(), "")), "2");
    const auto named = AssetBundleExtensions::GetMainAssetAsync(ab.Get(), "nope");
    const auto last = AssetBundleExtensions::GetMainAssetAsync(ab.Get(), "");
    ASSERT_TRUE(named && last);
    ASSERT_TRUE(RunFramesUntil([&] { return named->isDone() && last->isDone(); }));
    EXPECT_EQ(named->asset(), nullptr);
    EXPECT_EQ(textOf(last->asset()), "2");
    ab->Unload(true);
}

TEST_F(Loads, TextAccessAndDestructionTakeOnlyWhatFits) {
    Tessel::Ref<Tessel::TextAsset> asset = Tessel::Object::New<Tessel::TextAsset>(Tessel::ToBytes("abc"));
    EXPECT_EQ(SimpleLoader::GetText(Loaded(Tessel::Ref<Tessel::Object>(asset.Get()))), "abc");
    EXPECT_EQ(SimpleLoader::GetBytes(Loaded(Tessel::Ref<Tessel::Object>(asset.Get()))), Tessel::ToBytes("abc"));
    TakeLines();
    EXPECT_EQ(SimpleLoader::GetText(Loaded()), std::nullopt);
    EXPECT_EQ(SimpleLoader::GetBytes(Loaded(std::string("x"))), std::nullopt);
    EXPECT_EQ(TakeLines().size(), 2u);

    // Null and what is not a text asset are left alone.
    SimpleLoader::DestroyTextAsset(Loaded());
    SimpleLoader::DestroyTextAsset(Loaded(std::string("x")));
    EXPECT_TRUE(asset);
    SimpleLoader::DestroyTextAsset(Loaded(Tessel::Ref<Tessel::Object>(asset.Get())));
    EXPECT_FALSE(asset);
}

TEST_F(Loads, BuiltInResourcesAreFoundWithoutTheExtension) {
    Tessel::Ref<Tessel::TextAsset> logo = Tessel::Object::New<Tessel::TextAsset>(Tessel::ToBytes("logo"));
    Tessel::Ref<Tessel::TextAsset> plain = Tessel::Object::New<Tessel::TextAsset>(Tessel::ToBytes("plain"));
    Tessel::BuiltinResources::Instance().Add("UI/Logo", logo.Get());
    Tessel::BuiltinResources::Instance().Add("UI.v2/Plain", plain.Get());
    Tessel::BuiltinResources::Instance().Add(".hidden", plain.Get());
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"UI/Logo.png", "logo"},     {"UI/Logo", "logo"},
        {"UI.v2/Plain", "plain"},  // the only point is in a folder name
        {".hidden", "plain"},      // a leading point is no extension
        {"UI/Nothing.png", nullptr},
    };
    for (const auto& c : cases) {
        Outcome o;
        auto routine = SimpleLoader::ResLoad(c.path, Finished(o));
        Vesk::Plugins::Base::BaseCoroutineHelper::Instance().StartCoroutine(routine);
        EXPECT_EQ(o.calls, 1) << c.path;  // in the first step
        EXPECT_EQ(o.empty, c.text == nullptr) << c.path;
        if (c.text) {
            EXPECT_EQ(o.text, c.text) << c.path;
        }
    }
}
