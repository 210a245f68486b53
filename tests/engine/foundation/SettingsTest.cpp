/*
 * Checks the settings store: built-in values, JSON overlays that replace single keys, typed
 * getters that raise an error naming the key, and reads during a write on another thread. The
 * tests share the one object that Settings::Instance returns, and an overlay stays in force after
 * its test ends. Tests that need an earlier value therefore read it first instead of assuming the
 * built-in one.
 */
#include "engine/foundation/Settings.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/Error.h"
#include "support/Scratch.h"

namespace Tessel {
namespace {

/// Runs `action` and returns the message it raised, or "" when it raised nothing.
template <class F>
std::string RaisedBy(F action) {
    // Only Error is turned into text. An exception of another type passes through and fails the
    // test.
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(Settings, StartsFromTheBuiltInValues) {
    const Settings& s = Settings::Instance();
    EXPECT_TRUE(s.Has("monitoringUrl"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text has this prefix.
    EXPECT_EQ(s.GetString("monitoringUrl").rfind("http://127.0.0.1:", 0), 0u);  // nothing off this machine
    EXPECT_TRUE(s.GetStringList("addressEchoUrls").empty());
    EXPECT_FALSE(s.Has("noSuchSetting"));
}

TEST(Settings, OverlaysReplaceKeyByKey) {
    Settings& s = Settings::Instance();
    const std::string group = s.GetString("multicastGroup");
    s.Overlay(R"({"monitoringUrl": "http://127.0.0.1:9/m", "retries": 3, "ratio": 0.25, "on": true,
                 "table": [0, 1, 255], "names": ["a", "b"]})");
    EXPECT_EQ(s.GetString("monitoringUrl"), "http://127.0.0.1:9/m");
    EXPECT_EQ(s.GetString("multicastGroup"), group);  // untouched keys keep their values
    EXPECT_EQ(s.GetInt("retries"), 3);
    EXPECT_FLOAT_EQ(s.GetFloat("ratio"), 0.25f);
    EXPECT_FLOAT_EQ(s.GetFloat("retries"), 3.0f);  // an integer serves as a number
    EXPECT_TRUE(s.GetBool("on"));
    EXPECT_EQ(s.GetIntList("table"), (std::vector<int>{0, 1, 255}));
    EXPECT_EQ(s.GetStringList("names"), (std::vector<std::string>{"a", "b"}));
    // The second overlay has a single key and replaces the 3 set by the first.
    s.Overlay(R"({"retries": 4})");
    EXPECT_EQ(s.GetInt("retries"), 4);
}

TEST(Settings, RaisesNamingTheKey) {
    Settings& s = Settings::Instance();
    // 3000000000 is a whole number but lies above 2147483647, so it must give a range error and
    // not a type error.
    s.Overlay(R"({"big": 3000000000, "half": 1.5, "mixed": [1, "x"], "text": "t"})");
    // Each getter runs while the table is built. Items are counted from 0, so "item 1" is the
    // second entry of the list.
    const struct {
        std::string message;
        const char* expected;
    } cases[] = {
        {RaisedBy([&] { s.GetString("absent"); }), "setting \"absent\" is missing"},
        {RaisedBy([&] { s.GetInt("text"); }), "setting \"text\" is not an integer"},
        {RaisedBy([&] { s.GetInt("half"); }), "setting \"half\" is not an integer"},
        {RaisedBy([&] { s.GetInt("big"); }), "setting \"big\" is out of the range of an integer"},
        {RaisedBy([&] { s.GetBool("text"); }), "setting \"text\" is not a flag"},
        {RaisedBy([&] { s.GetFloat("text"); }), "setting \"text\" is not a number"},
        {RaisedBy([&] { s.GetIntList("mixed"); }), "item 1 of setting \"mixed\" is not an integer"},
        {RaisedBy([&] { s.GetStringList("text"); }), "setting \"text\" is not a list"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(Settings, ABadOverlayChangesNothing) {
    Settings& s = Settings::Instance();
    // The current address is the reference here, as another test may already have replaced the
    // built-in one.
    const std::string url = s.GetString("monitoringUrl");
    // The first case puts a valid address before the wrong type, so an overlay that applied keys
    // as it read them would leave the new address behind.
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"monitoringUrl": "http://127.0.0.1:1/", "multicastGroup": 7})",
         "setting \"multicastGroup\" must be a text, not a number"},
        {R"({"monitoringUrl": "x",)", "the settings overlay is not valid JSON"},
        {R"([1, 2])", "the settings overlay must be a JSON object, not a list"},
        {"", "the settings overlay is not valid JSON"},
    };
    for (const auto& c : cases) {
        std::string message = RaisedBy([&] { s.Overlay(c.json); });
        // Only the start is compared, which leaves room for details after the reason.
        EXPECT_EQ(message.rfind(c.reason, 0), 0u) << message;
        EXPECT_EQ(s.GetString("monitoringUrl"), url) << c.json;
    }
}

TEST(Settings, LoadsOverlayFiles) {
    VeskTest::Scratch scratch;
    Settings& s = Settings::Instance();
    // This goes through the same merge as a text overlay, and the value must then be visible
    // through the shared object.
    scratch.Write("good.json", R"({"portMappingName": "Other"})");
    scratch.Write("bad.json", "{nope");
    s.LoadOverlayFile(scratch / "good.json");
    EXPECT_EQ(s.GetString("portMappingName"), "Other");

    std::string bad = RaisedBy([&] { s.LoadOverlayFile(scratch / "bad.json"); });
    // The message must name the file as well as the reason, since the parser sees only the text.
    EXPECT_NE(bad.find("bad.json"), std::string::npos) << bad;
    EXPECT_NE(bad.find("not valid JSON"), std::string::npos) << bad;
    std::string missing = RaisedBy([&] { s.LoadOverlayFile(scratch / "missing.json"); });
    EXPECT_NE(missing.find("missing.json"), std::string::npos) << missing;
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
}

TEST(Settings, ReadsWhileAnotherThreadOverlays) {
    Settings& s = Settings::Instance();
    std::thread writer([&s] {
        for (int i = 0; i < 200; ++i) s.Overlay("{\"counter\": " + std::to_string(i) + "}");
    });
    int last = -1;
    for (int i = 0; i < 2000; ++i) {
        // The key may not exist until the writer's first overlay. Overlays do not remove keys, so
        // once Has has seen it, GetInt finds it.
        if (!s.Has("counter")) continue;
        int now = s.GetInt("counter");
        // The writer only counts up, so a smaller number would mean that a read returned an older
        // state than the read before it.
        EXPECT_GE(now, last);
        last = now;
    }
    writer.join();
    // The writer must be joined first, because only then is 199, its last value, certain to be in
    // place.
    EXPECT_EQ(s.GetInt("counter"), 199);
}

}  // namespace
}  // namespace Tessel
