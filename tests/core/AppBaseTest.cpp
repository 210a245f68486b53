/*
 * Checks the parts of the game's core that need no running player: the order in which AppBase
 * calls its modules, the text and fraction of the update bar, and the making of the game version.
 * Modules are observed through one shared list of strings, so a single comparison covers both
 * which calls were made and their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppBase.h"
#include "core/UMain.h"
#include "core/UpdateProgress.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "player/RegisterAllTypes.h"

using Vesk::VeskEngine::Base::AppBase;
using Vesk::VeskEngine::Base::CAppModule;

namespace {

/// Writes each call into one shared record, as "M2.Update".
struct Recorder : CAppModule {
    // Keeps a reference to the caller's list, which must outlive the recorder.
    Recorder(std::string name, std::vector<std::string>& record) : name(std::move(name)), record(record) {}
    void Destroy() override { record.push_back(name + ".Destroy"); }
    void Update() override {
        record.push_back(name + ".Update");
        if (onUpdate) onUpdate();
    }
    void FixedUpdate() override { record.push_back(name + ".FixedUpdate"); }
    void LateUpdate() override { record.push_back(name + ".LateUpdate"); }
    std::string name;
    std::vector<std::string>& record;
    // Optional; runs inside Update after the call is recorded, so a test can change the module
    // list in the middle of a pass.
    std::function<void()> onUpdate;
};

}  // namespace

TEST(AppBase, CallsModulesInRegistrationOrderAndTearsDownOnceInReverse) {
    Vesk::RegisterAllTypes();
    std::vector<std::string> record;
    auto* app = Tessel::SceneObject::Create("app")->AddComponent<AppBase>();
    std::vector<std::shared_ptr<Recorder>> m;
    for (const char* name : {"M1", "M2", "M3", "M4"}) m.push_back(std::make_shared<Recorder>(name, record));
    // The first flag asks for Update. M4, with all three set, is the one that also gets LateUpdate
    // and FixedUpdate.
    for (int i = 0; i < 3; ++i) app->AddModule(m[i], true, false, false);
    app->AddModule(m[3], true, true, true);
    // A module added during a pass is first called in the next one.
    auto late = std::make_shared<Recorder>("M5", record);
    m[0]->onUpdate = [&] {
        // The hook runs in each pass, so without this check M5 would be registered again in the
        // second one.
        if (!AppBase::IsModuleAlreadyExist(app->allModules(), late)) app->AddModule(late, true, false, false);
    };
    app->Update();
    app->LateUpdate();
    app->FixedUpdate();
    EXPECT_EQ(record, (std::vector<std::string>{"M1.Update", "M2.Update", "M3.Update", "M4.Update", "M4.LateUpdate",
                                                "M4.FixedUpdate"}));
    record.clear();
    app->Update();
    EXPECT_EQ(record.back(), "M5.Update");

    record.clear();
    // Quitting and destroying the object both lead to the teardown. The record holds one Destroy
    // for each module, so the second occasion adds nothing.
    app->OnApplicationQuit();
    Tessel::Object::DestroyImmediate(app->sceneObject());  // the destroy callback after the quit
    EXPECT_EQ(record, (std::vector<std::string>{"M5.Destroy", "M4.Destroy", "M3.Destroy", "M2.Destroy", "M1.Destroy"}));
}

TEST(AppBase, ADuplicateRegistrationRunsTwice) {
    Vesk::RegisterAllTypes();
    std::vector<std::string> record;
    auto* app = Tessel::SceneObject::Create("app")->AddComponent<AppBase>();
    auto module = std::make_shared<Recorder>("M", record);
    app->AddModule(module, true, false, false);
    // The duplicate is reported but not refused, so the list holds the module twice and one pass
    // calls it twice.
    app->AddModule(module, true, false, false);  // logs the failed assertion, then registers again
    app->Update();
    EXPECT_EQ(record, (std::vector<std::string>{"M.Update", "M.Update"}));
}

TEST(UpdateProgress, ShowsKilobytesRoundedOutwardAndTheSilentPercentage) {
    const struct {
        double down;
        std::int64_t total;
        const char* text;
    } cases[] = {
        {3.5 * 1024, 4 * 1024, "3 / 4KB"},  // halfway through the second of 3 KB and 1 KB
        {4 * 1024, 4 * 1024, "4 / 4KB"},
        {1.5 * 1024, 1536, "1 / 2KB"},  // 1.5 KB downloaded shows 1, a total of 1.5 KB shows 2
        {0, 0, "0 / 0KB"},
    };
    // The downloaded amount is rounded down and the total up: 3.5 KB of 4 KB shows "3 / 4KB", and
    // 1.5 KB of 1.5 KB shows "1 / 2KB".
    for (const auto& c : cases) EXPECT_EQ(MMO::UpdateProgress::KilobyteText(c.down, c.total), c.text);

    MMO::UpdateProgress bar;
    bar.pkgUpdateProgPercent = 0.8f;
    bar.singleFilesUpdateProgPercent = 0.2f;
    bar.pkgUpdatedProg = 0.25f;
    bar.singleFilesUpdatedProg = 0.85f;
    bar.updateTips = "3 / 4KB";
    // Each part's progress counts by its share: 0.8 * 0.25 + 0.2 * 0.85 = 0.2 + 0.17 = 0.37.
    EXPECT_NEAR(bar.fraction(), 0.37f, 1e-6);
    EXPECT_EQ(bar.text(), "3 / 4KB 37%");
    bar.slienceState = "";  // present, whatever its value
    EXPECT_EQ(bar.text(), "37%");
}

// The two parts fall back separately: an absent or empty version name becomes 9.0.0, an absent
// revision becomes 0.
TEST(UMain, MakesTheGameVersionFromTheVersionNameAndTheRevision) {
    EXPECT_EQ(MMO::GameVersionString("1.2.3", "812"), "1.2.3.812");
    EXPECT_EQ(MMO::GameVersionString("", std::nullopt), "9.0.0.0");
    EXPECT_EQ(MMO::GameVersionString(std::nullopt, "4"), "9.0.0.4");
}
