/*
 * Drives the bundle, asset and template bindings from Lua scripts whose own asserts do the
 * checking. C++ writes a packed bundle to disk, hands its path and bytes over as globals, and runs
 * two chunks with a frame between them. The first chunk loads and leaves an asynchronous request
 * open; the second sees it finished and then checks what unloading does to values Lua still holds.
 */
#include "engine/assets/AssetsFixture.h"
#include "engine/assets/Bundle.h"
#include "engine/foundation/SafeFile.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;

namespace {

struct FromLua : AssetsTest::AssetsFixture {
    // A failed Lua assert arrives as a LuaError and is turned into a test failure carrying its
    // message, so the test body goes on.
    void Run(const std::string& code) {
        try {
            lua.Run(code, "=test");
        } catch (const LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // One machine serves both chunks, so the globals request, held and bundle set by the first are
    // still there in the second.
    ScriptMachine lua;
};

}  // namespace

TEST_F(FromLua, LoadsBundlesAssetsAndTemplates) {
    const Bytes bytes = Pack("lua.ab", {{"note.txt", "a note"},
                                        {"Hero.template.json", R"({"children": [{"name": "Arm"}]})"},
                                        {"maps/Town.scene.json", R"({"roots": []})"}});
    ASSERT_TRUE(ReplaceFile(scratch / "lua.ab", bytes));
    lua.Globals().Set("path", scratch / "lua.ab");
    lua.Globals().Set("bytes", bytes);
    // The scene is listed by GetAllScenePaths and not among the asset names, so three packed files
    // give two names.
    Run(R"lua(
        local b = Tessel.Bundle.LoadFromFile(path)
        assert(b.name == "lua.ab")
        local names = b:GetAllAssetNames()
        assert(#names == 2 and names[1] == "Hero" and names[2] == "note")
        assert(b:GetAllScenePaths()[1] == "maps/Town.scene" and b.isStreamedSceneBundle)
        assert(b:Contains("NOTE") and not b:Contains("nothing"))
        local note = b:LoadAsset("note")
        assert(note.text == "a note" and note.bytes == "a note" and note.name == "note")
        assert(b:LoadAsset("nothing") == nil)
        local copy = b:LoadAsset("Hero"):Instantiate()
        assert(copy.name == "Hero" and copy.transform.childCount == 1)
        assert(#b:LoadAllAssets() == 2)
        request = b:LoadAssetAsync("note")
        assert(not request.isDone)
        held, bundle = note, b
        assert(Tessel.TextAsset("made here").text == "made here" and Tessel.TextAsset().text == "")
        assert(Tessel.Bundle.LoadFromMemory("no bundle") == nil)
    )lua");
    Frame();
    // Unload(false) ends the bundle but leaves its assets alive, which is why held.text still
    // works until UnloadAsset.
    Run(R"lua(
        assert(request.isDone and request.asset == held)
        bundle:Unload(false)
        assert(not pcall(function() return bundle.name end), "an unloaded bundle is gone")
        assert(held.text == "a note")
        Tessel.Assets.UnloadAsset(held)
        assert(not pcall(function() return held.text end))
        local ok, err = pcall(Tessel.Assets.UnloadAsset, Tessel.SceneObject("o"))
        assert(not ok and err:find("UnloadAsset"), err)
        Tessel.Assets.UnloadUnusedAssets()
        assert(Tessel.BundleCache.Clear())
        local again = Tessel.Bundle.LoadFromMemory(bytes)
        assert(#Tessel.Bundle.GetAllLoadedBundles() == 1)
        Tessel.Bundle.UnloadAllBundles(true)
        assert(not pcall(function() return again.name end))
    )lua");
}
