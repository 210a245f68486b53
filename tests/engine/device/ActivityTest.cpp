/*
 * Exercises both directions of Activity: calls out to a host by method name, and messages posted
 * back to a component on a named object. FakeHost plays the platform side, and Listener records
 * what reaches the object "bridge". A posted message waits until FrameLoop runs a frame, so the
 * expectations on what was heard depend on where RunFrame stands. The first test has to start with
 * no host set, because it checks the null and throwing lookups before it installs one.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/device/Activity.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"

using namespace Tessel;

namespace {

/// Answers "twice" with its argument doubled; "reply" answers later by a message to "bridge".
class FakeHost final : public ActivityHost {
public:
    Variant Call(const std::string& method, std::span<const Variant> args) override {
        // Recorded before the name is looked at, so a call that ends in an exception is listed
        // too: the first test expects "fail" after "twice".
        calls.push_back(method);
        if (method == "twice") return args[0].AsInt() * 2;
        // Posting does not deliver, so the caller gets its empty result first and "bridge" hears
        // the text at a later frame.
        if (method == "reply") Activity::PostMessage("bridge", "Hear", args[0].AsString());
        if (method == "fail") throw ArgumentError("refused");
        return {};
    }
    std::vector<std::string> calls;
};

class Listener : public Component {
public:
    void Hear(const std::string& text) {
        heard.push_back(text);
        // Posts from inside a delivery. The new message must wait for the following frame, and its
        // text differs from "again", so the chain stops after one step.
        if (text == "again") Activity::PostMessage("bridge", "Hear", "later");
    }
    std::vector<std::string> heard;
};

struct ActivityTest : ::testing::Test {
    static void SetUpTestSuite() {
        auto& types = TypeRegistry::Instance();
        RegisterSceneTypes(types);
        // Messages find the method by the text "Hear" given here, so it must match the name passed
        // to PostMessage.
        DescribeComponent<Listener>(types, "Test.Listener").Base<Component>().Method<&Listener::Hear>("Hear");
    }
    ActivityTest() {
        Clock::Instance().SetFixedStep(true);
        Console::Instance().SetEcho(false);
    }
};

}  // namespace

TEST_F(ActivityTest, CallsOutByNameAndRaisesWithoutAHost) {
    EXPECT_EQ(Activity::Find(), nullptr);
    EXPECT_THROW(Activity::Current(), Error);
    auto host = std::make_shared<FakeHost>();
    Activity::SetCurrent(host);
    const Variant args[] = {21};
    EXPECT_EQ(Activity::Current()->Call("twice", args).AsInt(), 42);
    EXPECT_THROW(Activity::Current()->Call("fail", {}), ArgumentError);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"twice", "fail"}));
}

TEST_F(ActivityTest, DeliversMessagesAtTheNextFrameInOrderFromAnyThread) {
    Activity::SetCurrent(std::make_shared<FakeHost>());
    auto* listener = SceneObject::Create("bridge")->AddComponent<Listener>();
    std::vector<std::string> warnings;
    Console::Instance().AddListener(Console::Listener::FromLambda(
        [&](const std::string& m, const std::string&, LogKind) { warnings.push_back(m); }));

    const Variant first[] = {"one"};
    Activity::Current()->Call("reply", first);
    // Joining before the next post fixes the order: "two" is queued after "one" and ahead of
    // "again".
    std::thread([] { Activity::PostMessage("bridge", "Hear", "two"); }).join();
    Activity::PostMessage("nobody", "Hear", "lost");
    Activity::PostMessage("bridge", "Hear", "again");
    EXPECT_TRUE(listener->heard.empty());

    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"one", "two", "again"}));
    // The message to the absent "nobody" costs one warning and does not hold up "again", which was
    // posted after it.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("nobody"), std::string::npos);

    FrameLoop::Instance().RunFrame();  // posted while the last ones were delivered
    EXPECT_EQ(listener->heard.back(), "later");
}
