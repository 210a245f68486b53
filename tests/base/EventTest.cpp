/*
 * Checks how events tie a name to one listener type and how a trigger runs the listeners stored
 * under it. Adding, removing and triggering compare types against the entry for the name, and a
 * mismatch raises an EventException whose text the tests read. Recorder keeps a list of the calls
 * it receives, so order and number of calls can be compared at once. Most tests use a controller
 * of their own; the last one works on the static dispatcher and its shared router.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "LogFile.h"
#include "base/EventController.h"
#include "base/EventDispatcher.h"
#include "base/VLogger.h"
#include "platform/BaseLogger.h"

using Tessel::Delegate;
using Vesk::VeskEngine::Utils::EventController;
using Vesk::VeskEngine::Utils::EventDispatcher;
using Vesk::VeskEngine::Utils::EventException;

namespace {

enum class LoadingTask { Lua, Map };

/// Listeners that are methods of an object: bound, so the trigger without arguments calls them.
struct Recorder {
    std::vector<std::string> calls;
    void Plain() { calls.push_back("plain"); }
    void Progress(LoadingTask task, float done) {
        // With Map, whose value is 1, and 0.5 this records "1:0.500000", as std::to_string prints
        // a float with six decimals.
        calls.push_back(std::to_string(int(task)) + ":" + std::to_string(done));
    }
    void Fail(float) { throw std::runtime_error("listener broke"); }
    void Value(float v) { calls.push_back("value " + std::to_string(int(v))); }
};

// Shared by both free listeners and never reset, so a count from 0 holds only while nothing else
// in the process has called them.
int freeCalls = 0;
void FreeListener() {
    ++freeCalls;
}
void FreeListenerOf(int) {
    ++freeCalls;
}

// Turns only an EventException into text; another exception type leaves the function and fails the
// test.
std::string ErrorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const EventException& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(Events, FixTheListenerTypeByTheFirstListener) {
    EventController events;
    auto r = std::make_shared<Recorder>();
    const Delegate<void(LoadingTask, float)> progress(r, &Recorder::Progress);
    const Delegate<void(float)> value(r, &Recorder::Value);

    // With no entry under the name there is no type to compare with, so neither this trigger nor
    // the removal raises.
    events.TriggerEvent("never", 1.0f);  // nothing, no error
    events.RemoveEventListener("never", value);

    events.AddEventListener("GameLoadingEvent.TaskProgUpdated", progress);
    const std::string add = ErrorOf([&] { events.AddEventListener("GameLoadingEvent.TaskProgUpdated", value); });
    // rfind with position 0 can match only at the very start, so this is a prefix test; the type
    // names after the prefix are left open.
    EXPECT_EQ(add.rfind("Try to add not correct event GameLoadingEvent.TaskProgUpdated. Current type is ", 0), 0u)
        << add;
    EXPECT_NE(add.find("(float)>."), std::string::npos) << add;  // the adding type is named last
    const std::string remove = ErrorOf([&] { events.RemoveEventListener("GameLoadingEvent.TaskProgUpdated", value); });
    EXPECT_EQ(remove.rfind("Remove listener GameLoadingEvent.TaskProgUpdated\" failed, Current type is ", 0), 0u)
        << remove;
    // 0.5 is a double while the listener takes a float: the argument types must match exactly, and
    // no conversion is tried.
    EXPECT_EQ(ErrorOf([&] { events.TriggerEvent("GameLoadingEvent.TaskProgUpdated", LoadingTask::Map, 0.5); }),
              "TriggerEvent GameLoadingEvent.TaskProgUpdated error: types of parameters are not match.");
    EXPECT_TRUE(r->calls.empty());

    events.TriggerEvent("GameLoadingEvent.TaskProgUpdated", LoadingTask::Map, 0.5f);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"1:0.500000"}));

    // Taking out the last listener drops the entry together with its type, which is what lets a
    // float listener claim the same name next.
    events.RemoveEventListener("GameLoadingEvent.TaskProgUpdated", progress);
    EXPECT_FALSE(events.ContainsEvent("GameLoadingEvent.TaskProgUpdated"));
    events.AddEventListener("GameLoadingEvent.TaskProgUpdated", value);  // a new entry, a new type
    EXPECT_TRUE(events.ContainsEvent("GameLoadingEvent.TaskProgUpdated"));

    events.AddEventListener("nothing", Delegate<void(float)>());  // a null listener changes nothing
    EXPECT_FALSE(events.ContainsEvent("nothing"));
}

TEST(Events, CallListenersInOrderFromASnapshot) {
    EventController events;
    auto r = std::make_shared<Recorder>();
    const Delegate<void(float)> value(r, &Recorder::Value);
    events.AddEventListener("e", value);
    // The same listener added twice is called twice, and one removal takes out one of the two: two
    // calls with 1, then one with 2.
    events.AddEventListener("e", value);
    events.TriggerEvent("e", 1.0f);
    events.RemoveEventListener("e", value);
    events.TriggerEvent("e", 2.0f);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"value 1", "value 1", "value 2"}));

    // A listener that removes itself and adds another: this trigger runs its snapshot.
    int once = 0;
    // Declared before it is assigned because the lambda captures it by reference and needs it to
    // remove itself.
    Delegate<void(float)> self;
    self = Delegate<void(float)>::FromLambda([&](float) {
        ++once;
        events.RemoveEventListener("e", self);
        events.AddEventListener("e", value);
    });
    events.AddEventListener("e", self);
    r->calls.clear();
    // The snapshot holds value and self, so the value listener added during the call does not run
    // yet and 3 is recorded once. Afterwards the list holds value twice, hence two entries for 4.
    events.TriggerEvent("e", 3.0f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"value 3"}));
    events.TriggerEvent("e", 4.0f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"value 3", "value 4", "value 4"}));
}

TEST(Events, AFailingListenerIsLoggedAndTheOthersRun) {
    using Vesk::Plugins::Base::LogLevel;
    LogFile log;
    EventController events;
    auto r = std::make_shared<Recorder>();
    std::vector<std::pair<std::string, LogLevel>> logged;
    Vesk::VeskEngine::Base::VLogger::RegisterLogMsgCallBack(Vesk::VeskEngine::Base::VLogger::LogMsgCallback::FromLambda(
        [&](const std::string& line, LogLevel level) { logged.emplace_back(line, level); }));
    events.AddEventListener("e", Delegate<void(float)>(r, &Recorder::Value));
    events.AddEventListener("e", Delegate<void(float)>(r, &Recorder::Fail));
    // Stands behind the failing listener to show that its exception does not end the round.
    events.AddEventListener("e", Delegate<void(float)>(r, &Recorder::Value));
    events.TriggerEvent("e", 5.0f);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"value 5", "value 5"}));
    // An ASSERT, because the next lines index into the list and must not run when it is empty.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].second, LogLevel::EXCEPT);
    EXPECT_NE(logged[0].first.find("std::runtime_error: listener broke"), std::string::npos) << logged[0].first;
}

TEST(Events, TheTriggerWithoutArgumentsPassesOverFunctions) {
    EventController events;
    auto r = std::make_shared<Recorder>();
    events.AddEventListener("plain", Delegate<void()>(&FreeListener));
    events.AddEventListener("plain", Delegate<void()>(r, &Recorder::Plain));
    events.AddEventListener("plain", Delegate<void()>::FromLambda([&] { r->calls.push_back("lambda"); }));
    // Without arguments, listeners bound to an object run; the lambda counts as bound, the free
    // function does not. Given an argument, as below, the trigger does call a free function.
    events.TriggerEvent("plain");
    EXPECT_EQ(freeCalls, 0);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"plain", "lambda"}));

    events.AddEventListener("one", Delegate<void(int)>(&FreeListenerOf));
    events.TriggerEvent("one", 7);
    EXPECT_EQ(freeCalls, 1);
}

TEST(Events, CleanupKeepsPermanentEvents) {
    auto r = std::make_shared<Recorder>();
    const Delegate<void(float)> value(r, &Recorder::Value);
    // The dispatcher is static, so listeners left by earlier code in the same process would upset
    // the size check below.
    EventDispatcher::AddEventListener("kept", value);
    EventDispatcher::AddEventListener("gone", value);
    EventDispatcher::AddEventListener("gone too", Delegate<void()>(r, &Recorder::Plain));
    EventDispatcher::MarkAsPermanent("kept");
    EventDispatcher::Cleanup();
    // The second cleanup shows that the permanent mark outlasts the first one.
    EventDispatcher::Cleanup();
    ASSERT_EQ(EventDispatcher::TheRouter().size(), 1u);
    EXPECT_EQ(EventDispatcher::TheRouter().begin()->first, "kept");
    EXPECT_EQ(EventDispatcher::TheRouter().begin()->second.size(), 1u);
    EventDispatcher::TriggerEvent("kept", 9.0f);
    EventDispatcher::TriggerEvent("gone", 9.0f);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"value 9"}));
}
