/*
 * Runs the item loaders on bundles and loose files that the tests write themselves, and checks
 * which callbacks come, in what order, and how many references stay in the resource cache. The
 * fixture's items record their callbacks as strings in one vector. A test starts an item and runs
 * frames until a result shows, and may then run a few more so that a doubled or late callback
 * would show as well. Disposing gives back the copy and the reference, and a start after it has no
 * effect.
 */
#include <gtest/gtest.h>

#include "engine/render/ImageCodec.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"
#include "world/load/LoadGoItem.h"
#include "world/load/LoadUWRDataItem.h"
#include "world/load/WorldLoadTest.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::Game;

namespace {

struct LoadItems : WorldLoadTest {
    /// What the callbacks of an item saw, in order.
    std::vector<std::string> events;
    std::shared_ptr<LoadGoItem> Item(const std::string& path, bool texture = false) {
        auto success = LoadGoItem::Success::FromLambda(
            [this](Tessel::Object* o) { events.push_back(o ? "success " + o->name() : "success null"); });
        auto fail = LoadGoItem::Action::FromLambda([this] { events.push_back("fail"); });
        auto dispose = LoadGoItem::Action::FromLambda([this] {
            // Recorded before the throw, so the event is kept while the exception checks that
            // Dispose logs a failing callback instead of passing it on.
            events.push_back("dispose");
            throw std::runtime_error("late");
        });
        if (texture) return std::make_shared<LoadTextureItem>(path, success, fail, dispose);
        return std::make_shared<LoadGoItem>(path, success, fail, dispose);
    }
};

}  // namespace

TEST_F(LoadItems, ATemplateIsCopiedOnceAndGivenBackOnDispose) {
    PackFiles("Vesk/Fx/Spark.ab", {File("Spark.template.json", "{\"name\": \"Spark\"}")});
    auto item = Item("Vesk/Fx/Spark");
    item->StartLoad();
    item->StartLoad();  // one load only
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"success Spark(Clone)"}));
    // Held through a Ref because it is tested again after the object is destroyed, when it has to
    // read as empty; a raw pointer would dangle.
    Tessel::Ref<Tessel::Object> copy = item->go();
    ASSERT_TRUE(copy);
    EXPECT_NE(item->GetRes(), nullptr);

    item->Dispose();
    EXPECT_TRUE(Logged("[LoadGoItem] dispose op error(late"));
    Frame();
    EXPECT_FALSE(copy);  // destroyed at the end of the frame
    item->StartLoad();   // disposed for good
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"success Spark(Clone)", "dispose"}));
    EXPECT_EQ(Res().GetRes("Vesk/Fx/Spark")->refCount(), 1);  // only the reference just taken
}

TEST_F(LoadItems, StartingTwiceOnACachedResourceLoadsOnceAndLeavesNothingBehind) {
    PackFiles("Vesk/Fx/Spark.ab", {File("Spark.template.json", "{\"name\": \"Spark\"}")});
    DescribeLoadGoItem(Tessel::TypeRegistry::Instance());
    Tessel::ScriptMachine lua;
    lua.Run(R"lua(
        local G = Vesk.VeskEngine.Game
        copies = {}
        local function keep(o) copies[#copies + 1] = o end
        first = G.LoadGoItem("Vesk/Fx/Spark", keep, nil, nil)
        first:StartLoad()
        function copied() return #copies end
    )lua");
    ASSERT_TRUE(FramesUntil([&] { return lua.CallGlobal<int>("copied") == 1; }));
    // Here the repeated start comes after the answer, while in the test above it comes during the
    // load. It must be ignored in both cases, so #copies stays 2 instead of going to 3.
    lua.Run(R"lua(
        second = Vesk.VeskEngine.Game.LoadGoItem("Vesk/Fx/Spark", function(o) copies[#copies + 1] = o end, nil, nil)
        second:StartLoad()  -- cached: answered inside the call
        assert(#copies == 2)
        second:StartLoad()
        assert(#copies == 2, "a second load")
    )lua");
    Frames(3);
    EXPECT_EQ(lua.CallGlobal<int>("copied"), 2);
    EXPECT_EQ(Res().GetRes("Vesk/Fx/Spark")->refCount(), 3);  // one each, and the one just taken
    // Gives back the reference taken by the check above: 3 falls to 2, the two disposals bring it
    // to 0, and the last GetRes makes it 1.
    Res().DelRes("Vesk/Fx/Spark");
    lua.Run("first:Dispose() second:Dispose()");
    Frame();
    lua.Run(R"lua(
        for i, copy in ipairs(copies) do assert(not Tessel.SceneObject.IsAlive(copy), "copy " .. i .. " is left") end
    )lua");
    EXPECT_EQ(Res().GetRes("Vesk/Fx/Spark")->refCount(), 1);  // only the reference just taken
}

TEST_F(LoadItems, DisposeDuringALoadCancelsItAndAFailureCallsFail) {
    PackFiles("Vesk/Fx/Spark.ab", {File("Spark.template.json", "{}")});
    auto item = Item("Vesk/Fx/Spark");
    item->StartLoad();
    item->Dispose();
    // Enough frames for the cancelled load to have reported; neither success nor fail may follow
    // the dispose.
    Frames(10);
    EXPECT_EQ(events, (std::vector<std::string>{"dispose"}));

    events.clear();
    auto missing = Item("Vesk/Fx/None");
    missing->StartLoad();
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"fail"}));
    EXPECT_EQ(missing->GetRes(), nullptr);
}

TEST_F(LoadItems, ATextureItemHandsOverOnlyTextures) {
    Tessel::DecodedImage image{1, 1, {255, 0, 0, 255}};
    const auto png = Tessel::EncodePng(image);
    PackFiles("Vesk/Tex/Mask.ab", {{"Mask.png", Tessel::Bytes(png.begin(), png.end())}});
    PackFiles("Vesk/Tex/Mat.ab", {File("Mat.material.json", "{\"shader\": \"Unlit/Color\"}")});
    auto texture = Item("Vesk/Tex/Mask", true);
    auto material = Item("Vesk/Tex/Mat", true);
    texture->StartLoad();
    material->StartLoad();
    ASSERT_TRUE(FramesUntil([&] { return events.size() == 2; }));
    // The two loads may finish in either order, so the events are sorted before comparing;
    // "success Mask" comes first because 'M' sorts before 'n'.
    std::sort(events.begin(), events.end());
    // A resource of another kind is reported as a success with null, not as a failure.
    EXPECT_EQ(events, (std::vector<std::string>{"success Mask", "success null"}));
    EXPECT_EQ(material->go(), nullptr);
}

TEST_F(LoadItems, DataFilesAreReadOnceAsTheirKind) {
    scratch.Write("pkg/notes/a.txt", "hello");
    int finished = 0;
    auto done = LoadUWRDataItem::Action::FromLambda([&finished] { ++finished; });
    auto text = std::make_shared<LoadUWRDataItem>("notes/a.txt", LoadUWRDataItem::LUD_TEXT, done);
    auto bytes = std::make_shared<LoadUWRDataItem>("notes/a.txt", LoadUWRDataItem::LUD_BYTES, done);
    auto none = std::make_shared<LoadUWRDataItem>("notes/b.txt", LoadUWRDataItem::LUD_TEXT, done);
    // Six starts of three items have to end in exactly three callbacks. The missing file counts
    // too: its item reports through the same action and shows the failure only by having no text.
    for (const auto& item : {text, bytes, none}) {
        item->StartLoad();
        item->StartLoad();
    }
    ASSERT_TRUE(FramesUntil([&] { return finished == 3; }));
    Frames(5);
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(text->GetText(), "hello");
    EXPECT_EQ(bytes->GetBytes(), Tessel::ToBytes("hello"));
    EXPECT_EQ(text->GetBytes(), std::nullopt);
    EXPECT_EQ(none->GetText(), std::nullopt);
    text->Dispose();
    EXPECT_EQ(text->GetText(), std::nullopt);
}
