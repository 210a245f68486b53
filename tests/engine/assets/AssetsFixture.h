/*
 * Gives asset tests a common ground: engine types registered, time on a fixed step, console output
 * gathered into two lists, and helpers that pack files and run a frame. A test packs bytes, loads
 * them through Bundle, runs Frame to let asynchronous requests finish, and then checks the results
 * along with errors and warnings. Loaded bundles are shared by the whole process, so the
 * destructor unloads them before the next test begins.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/RegisterAssetsTypes.h"
#include "engine/assets/TextAsset.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "pack/BundleWriter.h"
#include "support/Scratch.h"

namespace AssetsTest {

/// A component with stored fields of the kinds templates fill: values, references into its own
/// tree and references to assets.
class Holder : public Tessel::Component {
public:
    float speed = 0;
    std::string label;
    Tessel::Ref<Tessel::Transform> hand;
    Tessel::Ref<Tessel::SceneObject> other;
    Tessel::Ref<Tessel::TextAsset> note;
    std::vector<Tessel::Ref<Tessel::Object>> list;
    Tessel::Ref<Tessel::SceneObject> prefab;
    // Counts over all Holder objects of the process, and nothing here resets it, so a test must
    // set it first or compare with an earlier value.
    static inline int awakened = 0;
    void Awake() override { ++awakened; }
};

/// Registers the engine's types once per process, runs on the fixed step, and collects the
/// console's errors and warnings.
struct AssetsFixture : ::testing::Test {
    static void SetUpTestSuite() {
        auto& types = Tessel::TypeRegistry::Instance();
        // The registry outlives a suite, so a later suite in the same process finds the types
        // there and leaves.
        if (types.Find("Tessel.Bundle")) return;
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterAssetsTypes(types);
        // A field that templates should fill must be listed here too, under the name that the
        // template uses.
        Tessel::DescribeComponent<Holder>(types, "Test.Holder")
            .Base<Tessel::Component>()
            .Field<&Holder::speed>("speed")
            .Field<&Holder::label>("label")
            .Field<&Holder::hand>("hand")
            .Field<&Holder::other>("other")
            .Field<&Holder::note>("note")
            .Field<&Holder::list>("list")
            .Field<&Holder::prefab>("prefab");
    }
    AssetsFixture() {
        Tessel::Clock::Instance().SetFixedStep(true);
        Tessel::Console::Instance().AddListener(_listener);
    }
    ~AssetsFixture() override {
        Tessel::Bundle::UnloadAllBundles(true);
        // The listener captures this fixture, so it must be gone from the console before the
        // fixture's lists are.
        Tessel::Console::Instance().RemoveListener(_listener);
    }

    /// Packs (path, content) pairs into a bundle with the real packer.
    static Tessel::Bytes Pack(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<VeskPack::SourceFile> sources;
        for (const auto& [path, content] : files) sources.push_back({path, Tessel::ToBytes(content)});
        return VeskPack::PackBundle(name, std::move(sources)).bytes;
    }
    static void Frame() { Tessel::FrameLoop::Instance().RunFrame(); }

    std::vector<std::string> errors, warnings;
    VeskTest::Scratch scratch;

private:
    Tessel::Console::Listener _listener = Tessel::Console::Listener::FromLambda(
        [this](const std::string& message, const std::string&, Tessel::LogKind kind) {
            // Whatever is neither a warning nor a plain log counts as an error.
            if (kind == Tessel::LogKind::Warning)
                warnings.push_back(message);
            else if (kind != Tessel::LogKind::Log)
                errors.push_back(message);
        });
};

}  // namespace AssetsTest
