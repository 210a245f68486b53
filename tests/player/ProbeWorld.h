/*
 * Builds the surroundings in which every published member can be reached from Lua. The ProbeWorld
 * constructor moves the process into a scratch directory, writes a small bundle there, puts
 * natively made objects into Lua globals and last runs the kMakers chunk. A maker looks its
 * globals up when it is called, not when it is defined, so a global that was never set makes it
 * return nil. The working directory, the type registry and the engine's singletons belong to the
 * whole process, so what a walk changes in them is seen by later calls. KindName gives the walks
 * the words by which they choose how to call a member.
 */
#pragma once

// What the walks over every published member stand on: a scratch working directory, the registry
// filled as the player fills it, a script machine, and in it makers for the classes that have
// neither a constructor nor a place on a scene object.

#include <filesystem>
#include <memory>
#include <string>

#include "core/modules/LuaModule.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/Text.h"
#include "engine/device/Input.h"
#include "engine/foundation/SafeFile.h"
#include "engine/navigation/NavMeshBaker.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "pack/BundleWriter.h"
#include "player/RegisterAllTypes.h"
#include "support/Scratch.h"

namespace VeskTest {

/// Makers for classes that have neither a constructor nor a place on a scene object.
inline constexpr const char* kMakers = R"lua(
    probeShaders = 0
    makers = {
        ["Tessel.Scene"] = function() return Tessel.SceneManager.CreateScene("probe scene") end,
        -- probe.ab, written by the test into the working directory, holds a text and a template.
        ["Tessel.Bundle"] = function() return Tessel.Bundle.LoadFromFile("probe.ab") end,
        ["Tessel.BundleRequest"] = function() return Tessel.Bundle.LoadFromFileAsync("probe.ab") end,
        ["Tessel.Template"] = function() return Tessel.Bundle.LoadFromFile("probe.ab"):LoadAsset("Probe") end,
        ["Tessel.TextAsset"] = function() return Tessel.Bundle.LoadFromFile("probe.ab"):LoadAsset("note") end,
        ["Tessel.AssetRequest"] = function() return Tessel.Bundle.LoadFromFile("probe.ab"):LoadAssetAsync("note") end,
        -- Assets made natively by the test: a clip, a controller, a clip's state, audio, navigation data.
        ["Tessel.AnimationClip"] = function() return probeClip end,
        ["MMO.Game.PathFinder.PathFinder"] = function() return MMO.Game.PathFinder.PathFinder.Instance end,
        ["Vesk.Plugins.UI.CommonBG"] = function() return Vesk.Plugins.UI.CommonBG.Instance end,
        -- A load of a bundle that is not there: it fails quietly, as a routine of a script may.
        ["Tessel.Routine"] = function() return Vesk.Plugins.UI.CommonBG.Instance:CoroutineInit("probe") end,
        ["Tessel.RoutineHandle"] = function()
            return Tessel.SceneObject("host").transform:StartRoutine(makers["Tessel.Routine"]())
        end,
        ["Vesk.VeskEngine.Game.ShaderManager"] = function() return Vesk.VeskEngine.Game.ShaderManager.Instance end,
        ["Vesk.VeskEngine.UI.GameLoadingView"] = function() return Vesk.VeskEngine.UI.GameLoadingView.Instance end,
        ["Vesk.VeskEngine.UI.UIResLoadMgr"] = function() return Vesk.VeskEngine.UI.UIResLoadMgr.Instance end,
        ["Vesk.VeskEngine.UI.USpriteMgr"] = function() return Vesk.VeskEngine.UI.USpriteMgr.Instance end,
        ["Vesk.VeskEngine.UI.UMultiImageText"] = function()
            local o = Tessel.SceneObject("rich")
            o:AddComponent("Tessel.Text")
            return Vesk.VeskEngine.UI.UMultiImageText(o)
        end,
        ["Vesk.VeskEngine.UI.UIImageAnimationFace"] = function() return Vesk.VeskEngine.UI.UIImageAnimationFace(nil, "123") end,
        ["Vesk.VeskEngine.UI.UIModel"] = function()
            return Vesk.VeskEngine.UI.UIModel(0, nil, 0, 0, 8, 8, Tessel.RenderTextureFormat.RGB565)
        end,
        ["Vesk.VeskEngine.Game.LoadGoItem"] = function() return Vesk.VeskEngine.Game.LoadGoItem("probe", nil, nil, nil) end,
        ["Vesk.VeskEngine.Game.AudioItem"] = function() return Vesk.VeskEngine.Game.AudioItem(1) end,
        ["Vesk.VeskEngine.Game.LoadUIItem"] = function() return Vesk.VeskEngine.Game.LoadUIItem("probe", nil, nil, nil) end,
        ["Vesk.VeskEngine.Game.LoadTextureItem"] = function()
            return Vesk.VeskEngine.Game.LoadTextureItem("probe", nil, nil, nil)
        end,
        ["Vesk.VeskEngine.Game.LoadUWRDataItem"] = function() return Vesk.VeskEngine.Game.LoadUWRDataItem("probe", 1, nil) end,
        ["Vesk.VeskEngine.Game.CameraDataItem"] = function() return Vesk.VeskEngine.Game.CameraDataItem("probe", nil, nil, nil) end,
        ["DriverLoadView"] = function() return DriverLoadView.Instance end,
        ["MMO.LuaModuleHelper"] = function() return probeLuaHelper end,
        ["Vesk.VeskEngine.Game.EasyDuck"] = function() return Vesk.VeskEngine.Game.EasyDuck.Instance end,
        ["Vesk.VeskEngine.Game.DuckLoadMgr"] = function()
            Vesk.VeskEngine.Game.DuckLoadMgr.Init()
            return Vesk.VeskEngine.Game.DuckLoadMgr.Instance
        end,
        ["Vesk.VeskEngine.Game.DuckResult"] = function() return makers["Vesk.VeskEngine.Game.DuckLoadMgr"]():GenDuckResult(nil, nil, 1, nil) end,
        ["Vesk.VeskEngine.Game.SmallDuck"] = function() return makers["Vesk.VeskEngine.Game.DuckLoadMgr"]():SimpleLoad(nil, nil, 1) end,
        ["Vesk.VeskEngine.Game.DuckStick"] = function()
            return Vesk.VeskEngine.Game.DuckStick.AddDuckStick(0, Tessel.SceneObject("hook"), nil, nil, nil)
        end,
        -- Character views, each on a fresh loader and view manager.
        ["MMO.SC.SCVMgr"] = function()
            Vesk.VeskEngine.Game.DuckLoadMgr.Init()
            MMO.SC.SCVMgr.Init()
            return MMO.SC.SCVMgr.Instance
        end,
        ["MMO.SC.OB"] = function() return makers["MMO.SC.SCVMgr"]():GenOB() end,
        ["MMO.SC.SCV"] = function() return makers["MMO.SC.SCVMgr"]():GenSCV(0) end,
        ["MMO.SC.Zealot"] = function() return makers["MMO.SC.SCVMgr"]():GenSCV(1) end,
        ["MMO.SC.Larva"] = function() return makers["MMO.SC.SCVMgr"]():GenSCV(2) end,
        ["MMO.SC.Flag.AnimFlag"] = function() return makers["MMO.SC.SCVMgr"]():GenAnimFlag(nil, nil) end,
        ["MMO.SC.Flag.AvatarFlag"] = function() return makers["MMO.SC.SCVMgr"]():GenAvatarFlag(nil, nil) end,
        -- The name plates want their layer in the interface, the pooled loader and a fresh manager.
        ["MMO.NickUI.NickMgr"] = function()
            if not Tessel.SceneObject.Find("URoot/Canvas/NickLayer") then
                local root = Tessel.SceneObject("URoot")
                local canvas = Tessel.SceneObject("Canvas")
                canvas.transform:SetParent(root.transform, false)
                Tessel.SceneObject("NickLayer").transform:SetParent(canvas.transform, false)
            end
            -- The layers it puts its objects on, as the walk may have left them.
            Vesk.VeskEngine.Game.LayerType.Layer_Ignore_Raycast_L = 2
            Vesk.VeskEngine.Game.LayerType.Layer_NoCamera_L = 17
            MMO.NickUI.NickMgr.Init()
            return MMO.NickUI.NickMgr.Instance
        end,
        ["MMO.NickUI.NickPad"] = function()
            makers["Vesk.VeskEngine.Game.DuckLoadMgr"]()
            makers["MMO.NickUI.NickMgr"]()
            return MMO.NickUI.NickPad.Gen(0)
        end,
        ["MMO.NickUI.NickPad1"] = function()
            makers["Vesk.VeskEngine.Game.DuckLoadMgr"]()
            makers["MMO.NickUI.NickMgr"]()
            return MMO.NickUI.NickPad1.Gen(1)
        end,
        -- The drivers hold their views weakly: the walk keeps the last ones.
        ["MMO.SC.Flag.MoveFlag"] = function()
            probeAvatar = makers["MMO.SC.Zealot"]()
            return MMO.SC.SCVMgr.Instance:GenMoveFlag(probeAvatar)
        end,
        ["MMO.SC.Flag.JumpFlag"] = function()
            probeModel = makers["MMO.SC.Larva"]()
            return MMO.SC.SCVMgr.Instance:GenJumpFlag(probeModel)
        end,
        ["Tessel.AnimatorController"] = function() return probeController end,
        ["Tessel.AnimationState"] = function() return probeState end,
        ["Tessel.AudioClip"] = function() return probeAudio end,
        ["Tessel.NavMeshData"] = function() return probeNavMesh end,
        -- Drawing: what a script meets through widgets, textures and the event system.
        ["Tessel.Texture"] = function() return Tessel.Texture2D(4, 4) end,
        ["Tessel.RenderTexture"] = function() return Tessel.RenderTexture(4, 4, 0) end,
        -- Each call makes a fresh shader (unsupported: its source is empty), as the walk destroys some.
        ["Tessel.Shader"] = function() probeShaders = probeShaders + 1 return Tessel.Shader.Add("Probe" .. probeShaders, "") end,
        ["Tessel.Material"] = function() return Tessel.Material(makers["Tessel.Shader"]()) end,
        ["Tessel.Texture2D"] = function() return Tessel.Texture2D(4, 4) end,
        ["Tessel.Sprite"] = function()
            return Tessel.Sprite.Create(Tessel.Texture2D(4, 4), Tessel.Rect(0, 0, 4, 4), Tessel.Vector2(0.5, 0.5))
        end,
        ["Tessel.Font"] = function() return probeFont end,
        ["Tessel.Signal"] = function() return Tessel.SceneObject("w"):AddComponent("Tessel.Button").onClick end,
        ["Tessel.BoolSignal"] = function() return Tessel.SceneObject("w"):AddComponent("Tessel.Toggle").onValueChanged end,
        ["Tessel.FloatSignal"] = function() return Tessel.SceneObject("w"):AddComponent("Tessel.Slider").onValueChanged end,
        ["Tessel.TextSignal"] = function()
            return Tessel.SceneObject("w"):AddComponent("Tessel.InputField").onValueChanged
        end,
        ["Tessel.Vector2Signal"] = function()
            return Tessel.SceneObject("w"):AddComponent("Tessel.ScrollRect").onValueChanged
        end,
        ["Tessel.Touch"] = function() return probeTouch end,
        ["Tessel.PointerEventData"] = function() return probePointer end,
        ["Tessel.InlineSprite"] = function() return probeInlineSprite end,
        ["Tessel.UILineInfo"] = function() return probeLine end,
        ["Tessel.UICharInfo"] = function() return probeChar end,
        ["Tessel.UIVertex"] = function() return probeVertex end,
        ["Vesk.VeskEngine.UI.LoadHeadMgr"] = function() return Vesk.VeskEngine.UI.LoadHeadMgr.Instance end,
        ["Vesk.VeskEngine.UI.LoadHeadTextureItem"] = function()
            return Vesk.VeskEngine.UI.LoadHeadMgr.Instance:GetHeadTexture("probe", nil)
        end,
        ["Vesk.VeskEngine.UI.ResFileHelper"] = function()
            Vesk.VeskEngine.UI.LoadHeadMgr.InitResFile() return Vesk.VeskEngine.UI.LoadHeadMgr.fileHelper
        end,
        ["Vesk.VeskEngine.UI.ResNetFileHelper"] = function()
            Vesk.VeskEngine.UI.LoadHeadMgr.InitResFile() return Vesk.VeskEngine.UI.LoadHeadMgr.netHelper
        end,
        ["Vesk.VeskEngine.Base.SNBuffer"] = function() return Vesk.VeskEngine.Base.SNBuffer.Create() end,
        ["Vesk.VeskEngine.Game.LuaFileManager"] = function() return Vesk.VeskEngine.Game.LuaFileManager.Instance end,
        ["Vesk.VeskEngine.Game.PBFileManager"] = function() return Vesk.VeskEngine.Game.PBFileManager.Instance end,
        ["Vesk.VeskEngine.Utils.LuaFile.LuaReader"] = function() return Vesk.VeskEngine.Utils.LuaFile.ReadFromData("probe") end,
        ["Vesk.VeskEngine.Utils.LuaFile.LuaWriter"] = function() return Vesk.VeskEngine.Utils.LuaFile.WriteToFile(nil) end,
        ["Vesk.VeskEngine.Utils.LuaFile.FileParam"] = function() return Vesk.VeskEngine.Utils.LuaFile.LoadFromFile("probe", nil) end,
        ["Vesk.VeskEngine.Utils.HttpRequest"] = function() return Vesk.VeskEngine.Utils.HttpRequest.Instance end,
        -- Requests go to a loopback port where nothing listens.
        ["Tessel.DownloadHandlerFile"] = function() return Tessel.DownloadHandlerFile("probe.download") end,
        ["Tessel.WebRequest"] = function() return Tessel.WebRequest.Get("http://127.0.0.1:9/probe") end,
        ["Vesk.VeskEngine.Utils.HttpRequest.RequestHandle"] = function()
            return Vesk.VeskEngine.Utils.HttpRequest.Instance:RequestByUrl("http://127.0.0.1:9/probe", nil)
        end,
        ["Tessel.WebRequestOperation"] = function()
            return Tessel.WebRequest.Get("http://127.0.0.1:9/probe"):SendWebRequest()
        end,
    }
)lua";

/// The world of a walk. Globals it sets: `gone` and `goneTransform` (a destroyed object and its
/// transform), the `probe...` assets that only native code makes, and `makers` by full class name.
struct ProbeWorld {
    // By the time this body runs, the registry is filled and both script machines exist, since the
    // members are initialised first. Native objects come before the makers, and each object is
    // made before the one that uses it: the clip before the controller and the animation state.
    ProbeWorld() {
        using namespace Tessel;
        // Makers and members use bare names such as "probe.ab" and "probe.download", which resolve
        // against this directory. `home` has already been read by its initialiser, so the way back
        // is known.
        std::filesystem::current_path(scratch.path());  // whatever a member writes lands here
        // Scripts load the two assets without their endings: "note.txt" as "note" and
        // "Probe.template.json" as "Probe". Renaming an entry here breaks the makers for the text,
        // the template and the asset request.
        auto probe = VeskPack::PackBundle(
            "probe.ab", {{"note.txt", ToBytes("a note")}, {"Probe.template.json", ToBytes(R"({"name": "Probe"})")}});
        // The bytes are copied by range and not as a C string, so zero bytes inside the bundle are
        // kept. The file has to be there before the first maker opens it.
        scratch.Write("probe.ab", std::string(probe.bytes.begin(), probe.bytes.end()));

        // The order counts: both globals are set while the object lives, as its transform has to
        // be asked for before the object is destroyed. Afterwards scripts hold two references to
        // something that is gone.
        SceneObject* gone = SceneObject::Create("gone");
        lua.Globals().Set("gone", gone);
        lua.Globals().Set("goneTransform", gone->transform());
        Object::DestroyImmediate(gone);
        // One clip serves three globals: probeClip itself, the controller's state and the
        // animation's state. Its curve has the value 1 at both ends, and its last key lies at time
        // 1, which is also the clip's length.
        AnimationClip* clip = AnimationClip::FromJson(
            R"({"name": "idle", "length": 1, "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 1], [1, 1]]}]})");
        lua.Globals().Set("probeClip", clip);
        // The scripts' helper serves a machine of its own here, as it serves the game's.
        lua.Globals().Set("probeLuaHelper", std::make_shared<MMO::LuaModuleHelper>(helperMachine));
        // The controller's JSON names its clip only as "idle", so the clip is passed beside it.
        // The name has to agree with the one in the clip's JSON above.
        AnimationClip* const clips[] = {clip};
        lua.Globals().Set(
            "probeController",
            AnimatorController::FromJson(
                R"({"name": "c", "layers": [{"name": "Base", "states": [{"name": "idle", "clip": "idle"}]}]})", clips));
        // A state comes from an Animation component that has the clip, so an object is made to
        // carry one. The object is left in place, as the state is handed to scripts long after
        // this line.
        auto* animation = SceneObject::Create("animated")->AddComponent<Animation>();
        animation->AddClip(clip, "idle");
        // Asks by the name given to AddClip on the line before; the two strings have to stay
        // alike.
        lua.Globals().Set("probeState", animation->GetState("idle"));
        // One channel of 441 samples at 44100 a second is 0.01 s of sound, all at the level 0.25:
        // short, but not empty.
        lua.Globals().Set("probeAudio", AudioClip::Create("tone", std::vector<float>(441, 0.25f), 1, 44100));
        // A default value is enough here: the walk needs something whose members it can read and
        // write, not a real touch.
        lua.Globals().Set("probeTouch", Touch{});
        // Handed over by shared_ptr, unlike the plain values around it.
        lua.Globals().Set("probePointer", std::make_shared<PointerEventData>());
        lua.Globals().Set("probeInlineSprite", InlineSprite{});
        lua.Globals().Set("probeLine", UILineInfo{});
        lua.Globals().Set("probeChar", UICharInfo{});
        // The native type is called Vertex, while scripts know it as Tessel.UIVertex; the maker of
        // that name returns this global.
        lua.Globals().Set("probeVertex", Vertex{});
        // Where the font file is not installed, probeFont stays nil. The maker for Tessel.Font
        // then returns nil too, and a walk finds no instance of the class.
        if (auto font = ReadWholeFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", nullptr))
            lua.Globals().Set("probeFont", Object::New<Font>(*font));
        // A flat square of 10 by 10 units at height 0, centred on the origin, is all the ground
        // that the navigation data needs.
        NavMeshBuildSource ground;
        ground.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
        // Two triangles share the diagonal from corner 0 to corner 2. Their winding turns both
        // normals up: for 0, 2, 1 the edges (10, 0, 10) and (10, 0, 0) have the cross product (0,
        // 100, 0). Swapping two indices of a triangle would point its normal down.
        ground.indices = {0, 2, 1, 0, 3, 2};
        // The baker gives bytes, and the data is read back from them, by the same FromBytes that
        // scripts can call. The empty braces take the baker's default settings.
        lua.Globals().Set("probeNavMesh", NavMeshData::FromBytes(BakeNavMesh(ground, {})));
        // Loading the chunk only sets probeShaders to 0 and fills the table; no maker runs yet.
        // The leading = makes Lua show the name as it stands, so errors read "makers:" and a line
        // number.
        lua.Run(kMakers, "=makers");
    }
    // A destructor's body runs before the members are destroyed, so the process has left the
    // scratch directory by the time `scratch` goes.
    ~ProbeWorld() { std::filesystem::current_path(home); }
    // A copy would bring a second destructor that changes the working directory. With copying
    // deleted there is no implicit move either, so a world stays where it was built.
    ProbeWorld(const ProbeWorld&) = delete;
    ProbeWorld& operator=(const ProbeWorld&) = delete;

    // Static, as it runs from a member initialiser, when the world is only half built. It fills
    // the registry before handing it out, so nothing can take the reference first and find the
    // types missing. Each world built calls it again on the same registry.
    static Tessel::TypeRegistry& Registered() {
        auto& types = Tessel::TypeRegistry::Instance();
        Vesk::RegisterAllTypes(types);
        return types;
    }

    // The members depend on their order. They are built from top to bottom and destroyed from
    // bottom to top, so both machines are gone before the directory is.
    Scratch scratch;
    // Read while the members are being initialised, thus before the constructor's body changes the
    // directory. Read any later, it would name the scratch directory, and the destructor would
    // lead nowhere else.
    std::string home = std::filesystem::current_path().string();
    // Has to stand above the two machines, which are both given this reference.
    Tessel::TypeRegistry& types = Registered();
    // Built only after the registry is filled. Its globals hold what the constructor makes, so the
    // world has to outlive each use of them.
    Tessel::ScriptMachine lua{types};
    // The scripts' helper serves a machine of its own here, as it serves the game's.
    std::shared_ptr<Tessel::ScriptMachine> helperMachine = std::make_shared<Tessel::ScriptMachine>(types);
};

/// A member kind's name as the probes' Lua tables spell it.
inline const char* KindName(Tessel::MemberKind kind) {
    // The words have to match those that the Lua walk compares with, letter for letter. There is
    // no default branch, so a compiler that checks switches can point out a kind added later.
    switch (kind) {
        case Tessel::MemberKind::Method:
            // Called on an instance, which the walk passes as the first argument.
            return "Method";
        case Tessel::MemberKind::Function:
            // Called on the class table without an instance. Operators come this way as well: a
            // Function named __add is tried as a + b.
            return "Function";
        case Tessel::MemberKind::Constructor:
            // The walk calls the class table itself, as in Tessel.Texture2D(4, 4).
            return "Constructor";
        case Tessel::MemberKind::Property:
            // A property and a field are walked alike: read from an instance, then written back if
            // they can be set.
            return "Property";
        case Tessel::MemberKind::Field:
            return "Field";
        case Tessel::MemberKind::StaticProperty:
            // Read from the class table and, if it can be set, written back there, so no instance
            // is made for it.
            return "StaticProperty";
        case Tessel::MemberKind::StaticField:
            return "StaticField";
    }
    // Reached only by a value that is none of the enumerators. The right-call walk has no branch
    // for this word and would treat the member as one read from an instance.
    return "?";
}

}  // namespace VeskTest
