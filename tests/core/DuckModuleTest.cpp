/*
 * Takes the duck module through Init, Update and Destroy on a hand-built scene, and checks both
 * what it starts and the order in which it takes that down. Witness components hang inside the
 * plate pool and the view pool, and each one notes at its own destruction which of the other parts
 * still stand. The collected notes are therefore the teardown order as seen from inside, which a
 * check after Destroy could not tell.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/UMainData.h"
#include "core/modules/Modules.h"
#include "engine/canvas/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/nick/NickMgr.h"
#include "game/sc/SCV.h"
#include "game/sc/SCVMgr.h"
#include "player/RegisterAllTypes.h"
#include "world/camera/GameCameraManager.h"
#include "world/duck/DuckLoadMgr.h"

using MMO::NickUI::NickMgr;
using MMO::SC::SCVMgr;
using Vesk::VeskEngine::Game::DuckLoadMgr;

namespace {

/// Reports what it saw when its object is destroyed.
struct Witness : Tessel::Component {
    // May stay empty; the object then goes without a report.
    std::function<void()> onDestroy;
    void OnDestroy() override {
        if (onDestroy) onDestroy();
    }
};

}  // namespace

TEST(DuckModule, StartsTheLoaderThenTheViewsThenThePlatesAndStopsThemInReverse) {
    Vesk::RegisterAllTypes();
    auto* keepme = Tessel::SceneObject::Create("keepme");
    MMO::UMainData::set_keepme(keepme);
    auto* worldCamera = Tessel::SceneObject::Create("Main Camera")->AddComponent<Tessel::Camera>();
    auto* uroot = Tessel::SceneObject::Create("URoot");
    auto* uiGo = Tessel::SceneObject::Create("UICamera");
    uiGo->transform()->SetParent(uroot->transform(), false);
    auto* uiCamera = uiGo->AddComponent<Tessel::Camera>();
    auto* canvas = Tessel::SceneObject::Create("Canvas");
    canvas->AddComponent<Tessel::RectTransform>();
    canvas->transform()->SetParent(uroot->transform(), false);
    auto* layer = Tessel::SceneObject::Create("NickLayer");
    layer->AddComponent<Tessel::RectTransform>();
    layer->transform()->SetParent(canvas->transform(), false);

    // The camera module runs first: the plate manager takes its cameras from the game camera.
    MMO::CameraModule camera;
    camera.Init();
    MMO::DuckModule duck;
    duck.Init();
    ASSERT_TRUE(duck.easy_instance && duck.load_instance && duck.nick_instance);
    EXPECT_EQ(duck.load_instance, DuckLoadMgr::Instance());
    EXPECT_EQ(duck.nick_instance, NickMgr::Instance());
    ASSERT_TRUE(SCVMgr::Instance());
    EXPECT_EQ(SCVMgr::Instance()->scvPool()->parent(), keepme->transform());
    EXPECT_EQ(duck.nick_instance->main(), worldCamera);
    EXPECT_EQ(duck.nick_instance->ui(), uiCamera);

    // A live view lent an object by the loader, and a spare plate root in the plate pool.
    const auto view = SCVMgr::Instance()->GenSCV(0);
    // Taken and given back at once, so that the plate pool holds an object whose destruction can
    // be watched.
    Tessel::SceneObject* spare = duck.nick_instance->GetRect();
    duck.nick_instance->RecycleRect(*spare);
    std::vector<std::string> seen;
    // Asks when it is called, not when it is made, so each note tells the loader's state at that
    // moment.
    auto loader = [] { return DuckLoadMgr::Instance()->destroyed() ? "" : " loader"; };
    spare->AddComponent<Witness>()->onDestroy = [&] {
        seen.push_back(std::string("plate") + (SCVMgr::Instance()->scvPool() ? " views" : "") + loader());
    };
    SCVMgr::Instance()->scvPool()->sceneObject()->AddComponent<Witness>()->onDestroy = [&] {
        seen.push_back(std::string("view") + (NickMgr::Instance()->cachePool() ? " plates" : "") + loader());
    };
    duck.Update();
    duck.Destroy();
    // Had the views gone first, the list would open with "view plates loader" instead.
    EXPECT_EQ(seen, (std::vector<std::string>{"plate views loader", "view loader"}))
        << "the plates go while the views and the loader stand, then the views while the loader stands";
    EXPECT_TRUE(DuckLoadMgr::Instance()->destroyed());
    // The view can still be asked through this handle after Destroy; it is its object that has
    // gone.
    EXPECT_FALSE(view->gameObject()) << "the view's root went with the view pool";
    EXPECT_TRUE(layer->transform()->Find("HeadPadLayer")) << "the plate layers stay";
}
