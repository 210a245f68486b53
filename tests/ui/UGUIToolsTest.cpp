/*
 * Runs the UGUITools functions from a Lua script on a small object tree, with the script's own
 * asserts as checks. The fixture registers the types first, since the script finds classes and
 * components by their type names. Afterwards the C++ side carries out the pending destruction,
 * asks a second chunk about the dead object, and looks through the logged lines for the warnings
 * that the failed lookups should have left.
 */
#include <gtest/gtest.h>

#include "base/RegisterBaseTypes.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "platform/PlatformTest.h"
#include "platform/RegisterPlatformTypes.h"
#include "ui/RegisterUiTypes.h"
#include "world/RegisterWorldTypes.h"

using namespace VeskTest;

namespace {

struct Tools : PlatformTest {
    // Runs before the test body, so the types are registered by the time the body creates its
    // ScriptMachine.
    Tools() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterDeviceTypes(types);
        Tessel::RegisterRenderTypes(types);
        Tessel::RegisterCanvasTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
        Vesk::VeskEngine::UI::RegisterUiTypes(types);
    }
};

}  // namespace

TEST_F(Tools, ScriptsFindObjectsTypesAndLayers) {
    Tessel::ScriptMachine lua;
    // SetLayerWithIgnore passes over an object on the ignored layer but still goes on to its
    // children: a keeps 5 while deep, below it, gets 3. SetChildLayer leaves the starting object
    // alone, so root stays at 3. A short type name and its full name lead to the same component,
    // so the second AddMissingComponent returns the first image.
    lua.Run(R"(
        local U = Vesk.VeskEngine.UI.UGUITools
        local SO = Tessel.SceneObject
        -- root
        --   a (layer 5)
        --     target (first in a's branch, so found before the later child of that name)
        --   target
        local root = SO("root")
        local a = U.AddChild(root)
        a.name = "a"
        local deep = U.AddChild(a)
        deep.name = "target"
        local late = U.AddChild(root)
        late.name = "target"
        assert(U.GetChildTransform("target", root.transform) == deep.transform)
        assert(U.GetChildByName("nobody", root) == nil)
        assert(U.FindChild(root, "a/target") == deep)
        assert(U.IsChild(root, deep) and U.IsChild(root, root) and not U.IsChild(a, late))
        assert(U.GetRoot(deep) == root)

        a.layer = 5
        U.SetLayerWithIgnore(root, 3, 5)
        assert(root.layer == 3 and a.layer == 5 and deep.layer == 3 and late.layer == 3)
        U.SetChildLayer(root.transform, 7)
        assert(root.layer == 3 and deep.layer == 7)

        assert(U.GetTypeFromAssembly("Image") == "Tessel.Image")
        assert(U.GetTypeFromAssembly("Tessel.Text") == "Tessel.Text")
        assert(U.GetTypeFromAssembly("Vesk.VeskEngine.UI.UButton") == "Vesk.VeskEngine.UI.UButton")
        assert(U.GetTypeFromAssembly("NoSuch") == "")
        local img = U.AddMissingComponent(late, "Image")
        assert(U.AddMissingComponent(late, "Tessel.Image") == img)
        assert(U.AddMissingComponent(late, "NoSuch") == nil)
        assert(U.GetTypeName(img) == "Image" and U.GetTypeName(nil) == "Null")
        assert(U.GetFuncName(img, "Click") == "Tessel.Image/Click")
        assert(U.FindInChild("Image", root, "target") == img)
        assert(U.FindInChildImage(root, "target") == img)
        assert(#U.FindComponentsInChild("Image", root) == 1)
        late:SetActive(false)
        assert(#U.FindComponentsInChild("Image", root) == 0)  -- inactive objects are skipped
        assert(#U.FindComponentsInChild("", root) == 0)
        assert(U.GetActive(img) == false)

        U.Destroy(late)
        assert(late.transform.parent == nil)  -- detached at once
        keep = late
    )",
            "tools");
    // U.Destroy detached the object at once but left its end to this flush. The Lua global keep
    // still refers to it, and IsNil must now report it as gone.
    Tessel::Object::FlushDestroyed();
    lua.Run("assert(Vesk.VeskEngine.UI.UGUITools.IsNil(keep))", "nil");
    const auto lines = TakeLines();
    auto has = [&](const std::string& t) {
        // Looks for the text anywhere in a line, so whatever the log puts around it does not
        // matter.
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(t) != std::string::npos; });
    };
    // These come from the lookups of nobody and NoSuch above, which returned nil to the script;
    // the texts must match the logged wording letter by letter.
    EXPECT_TRUE(has("root can't find nobody"));
    EXPECT_TRUE(has("AddMissiongComponent NoSuch can't find type"));
    EXPECT_TRUE(has("Wrong param for FindComponentsInChild, componentTypeName is , go is root"));
}
