#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/Clock.h"
#include "world/input/EasyDuck.h"
#include "world/input/InputFixture.h"

using namespace VeskTest;

namespace {

/// Records what the global events say, one word per call.
struct GlobalLog {
    std::string text;
    std::shared_ptr<DuckFinger> last;
    DuckFinger atStart, atEnd;

    void Listen(EasyDuck& duck) {
        duck.AddOnStart(DuckEvent::FromLambda([this](std::shared_ptr<DuckFinger> f) {
            text += "start" + std::to_string(f->touchIndex) + " ";
            atStart = *f;
            last = f;
        }));
        duck.AddOnTouch(DuckEvent::FromLambda(
            [this](std::shared_ptr<DuckFinger> f) { text += "touch" + std::to_string(f->touchIndex) + " "; }));
        duck.AddOnEnd(DuckEvent::FromLambda([this](std::shared_ptr<DuckFinger> f) {
            text += "end" + std::to_string(f->touchIndex) + " ";
            atEnd = *f;
        }));
    }
};

/// A widget over a screen rectangle that takes every finger starting in it.
struct Widget : Duck {
    explicit Widget(std::string n, Rect r) : name(std::move(n)), area(r) {}
    std::string name;
    Rect area;
    std::string log;
    int updates = 0;

    bool Contains(Vector2 p) override { return area.Contains(p); }
    void Update() override { ++updates; }
    bool CanDuck(const DuckFinger& f) override { return Contains(f.startPosition); }
    void OnStart(const DuckFinger& f) override { log += "start" + std::to_string(f.touchIndex) + " "; }
    void OnTouch(const DuckFinger& f) override { log += "touch" + std::to_string(f.touchIndex) + " "; }
    void OnEnd(const DuckFinger& f) override { log += "end" + std::to_string(f.touchIndex) + " "; }
};

using TouchInput = InputFixture;

}  // namespace

TEST_F(TouchInput, FingersOverTheInterfaceGoToTheGlobalEvents) {
    EasyDuck& duck = *EasyDuck::Instance();
    GlobalLog log;
    log.Listen(duck);
    Element("Button", {100, 100}, {50, 50})->sceneObject()->AddComponent<Image>();
    auto* veil = Element("Veil", {300, 100}, {50, 50})->sceneObject();
    veil->AddComponent<Image>();
    veil->set_layer(2);  // ignored: a finger over it counts as off the interface
    auto widget = std::make_shared<Widget>("w", Rect(0, 0, 400, 200));  // would take any finger offered
    duck.AddDuck(widget);

    Down(1, 100, 100);
    Frames();
    EXPECT_EQ(log.text, "start1 ");
    EXPECT_TRUE(log.atStart.onGUI);
    EXPECT_EQ(log.atStart.uiGO.Get(), SceneObject::Find("Canvas/Button"));
    EXPECT_EQ(log.atStart.phase, DuckPhase::Began);
    EXPECT_EQ(duck.Count(), 1);

    Move(1, 110, 104);
    Frames();
    EXPECT_EQ(log.last->phase, DuckPhase::Touch);
    EXPECT_EQ(log.last->deltaPosition, Vector2(10, 4));
    EXPECT_NEAR(log.last->deltaTime, Clock::FixedFrame, 1e-6);
    Up(1, 120, 104);
    Frames();
    EXPECT_EQ(log.text, "start1 touch1 end1 ");
    EXPECT_EQ(log.atEnd.phase, DuckPhase::Ended);
    EXPECT_EQ(log.atEnd.deltaPosition, Vector2());  // the deltas are 0 when a finger begins and ends
    EXPECT_EQ(log.atEnd.deltaTime, 0.0f);
    EXPECT_EQ(log.atStart.deltaPosition, Vector2());
    EXPECT_EQ(log.atStart.deltaTime, 0.0f);
    EXPECT_NEAR(log.atEnd.useTime, Clock::FixedFrame, 1e-6);  // as of its last move

    // Over the ignored layer: off the interface, no element, so offered to the widget, which owns it.
    log.text.clear();
    Down(2, 300, 100);
    Down(12, 300, 100);  // no eleventh finger
    Frames();
    const DuckFinger& veiled = *duck.fingers()[2];
    EXPECT_FALSE(veiled.onGUI);
    EXPECT_EQ(veiled.uiGO.Get(), nullptr);
    EXPECT_TRUE(veiled.onDuck);
    EXPECT_EQ(veiled.thisDuck, widget);
    EXPECT_EQ(widget->log, "start2 ");
    EXPECT_EQ(log.text, "");
    EXPECT_EQ(duck.Count(), 2);
    EXPECT_EQ(widget->updates, 4);
}

TEST_F(TouchInput, TheFirstWidgetThatAcceptsOwnsTheFingerForItsWholeLife) {
    EasyDuck& duck = *EasyDuck::Instance();
    GlobalLog log;
    log.Listen(duck);
    auto first = std::make_shared<Widget>("first", Rect(0, 0, 200, 200));
    auto second = std::make_shared<Widget>("second", Rect(0, 0, 400, 200));
    duck.AddDuck(first);
    duck.AddDuck(second);

    Down(0, 50, 50);   // both would take it: the first registered does
    Down(3, 300, 50);  // only the second covers this one
    Frames();
    Move(0, 250, 50);  // leaves the first's area, still the first's
    Frames();
    Up(0, 250, 50);
    Up(3, 300, 50);
    Frames();
    EXPECT_EQ(first->log, "start0 touch0 end0 ");
    EXPECT_EQ(second->log, "start3 touch3 end3 ");
    EXPECT_EQ(log.text, "");

    duck.RemoveDuck(first);
    Down(0, 50, 50);
    Frames();
    EXPECT_EQ(first->log, "start0 touch0 end0 ");
    EXPECT_EQ(second->log, "start3 touch3 end3 start0 ");
}

TEST_F(TouchInput, ScriptsListenToFingers) {
    Run(R"(
        local Game = Vesk.VeskEngine.Game
        local duck = Game.EasyDuck.Instance
        assert(duck.IgnoreLayer == 4 and Game.DuckPhase.Ended == 3)
        seen = {}
        starts = function(f) seen[#seen + 1] = "start" .. f.touchIndex .. "@" .. f.startPosition.x end
        duck:AddOnStart(starts)
        duck.onFingerEnd = function(f) seen[#seen + 1] = "end" .. f.touchIndex end
        assert(duck.onFingerEnd ~= nil and duck.onFingerTouch == nil)
    )");
    Down(4, 70, 20);
    Frames();
    Up(4, 70, 20);
    Frames();
    Run(R"(
        assert(table.concat(seen, " ") == "start4@70.0 end4", table.concat(seen, " "))
        local duck = Vesk.VeskEngine.Game.EasyDuck.Instance
        duck:RemoveOnStart(starts)
        duck.onFingerEnd = nil
        seen = {}
    )");
    Down(4, 70, 20);
    Frames();
    Up(4, 70, 20);
    Frames();
    Run(R"(assert(#seen == 0))");
}

TEST_F(TouchInput, APressWithoutAReleaseEndsTheOldTouchBeforeTheNewBegins) {
    EasyDuck& duck = *EasyDuck::Instance();
    GlobalLog log;
    log.Listen(duck);
    Down(3, 500, 300);
    Frames();
    Down(3, 600, 320);  // no up in between: the platform lost it
    Frames();
    EXPECT_EQ(log.text, "start3 end3 ");  // the input ends the old touch in this frame...
    EXPECT_EQ(log.atEnd.nowPosition, Vector2(500, 300));
    Frames();
    EXPECT_EQ(log.text, "start3 end3 start3 ");  // ...and begins the new one in the next
    EXPECT_EQ(log.last->startPosition, Vector2(600, 320));
    EXPECT_EQ(log.last->phase, DuckPhase::Began);
    EXPECT_EQ(duck.Count(), 1);
}
