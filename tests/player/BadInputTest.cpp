// Every published member, called from a script with arguments it cannot use, must either work or
// raise a Lua error that names it; the process lives either way. The walk is driven by the
// registry, so each class described later is covered as soon as RegisterAllTypes describes it.

#include <unistd.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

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
#include "engine/render/Gpu.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "pack/BundleWriter.h"
#include "player/RegisterAllTypes.h"
#include "support/Scratch.h"

using namespace Tessel;

namespace {

/// Members that would block or end the process, by full name. They are not called.
const std::set<std::string> kSkipped = {};

/// Makers for classes that have neither a constructor nor a place on a scene object.
constexpr const char* kMakers = R"lua(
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

/// Calls each target with every bad argument list, and with bad selves; collects each raised error
/// that does not name the member.
constexpr const char* kWalk = R"lua(
    local failures = {}
    local bads = {}
    local function Bad(label, value) bads[#bads + 1] = { label = label, value = value } end
    Bad("nil", nil)
    Bad("'text'", "text")
    Bad("'12'", "12")
    Bad("0", 0)
    Bad("-1", -1)
    Bad("1.5", 1.5)
    Bad("NaN", 0 / 0)
    Bad("inf", math.huge)
    Bad("-inf", -math.huge)
    Bad("maxinteger", math.maxinteger)
    Bad("mininteger", math.mininteger)
    Bad("2^63", 2 ^ 63)
    Bad("1e300", 1e300)
    Bad("true", true)
    Bad("{}", {})
    Bad("a function", function() end)
    Bad("a destroyed SceneObject", gone)
    Bad("a destroyed Transform", goneTransform)
    Bad("a live SceneObject", Tessel.SceneObject("argument"))
    Bad("a vector", Tessel.Vector3(1, 2, 3))

    -- Argument lists for a member that takes up to n: none, one more than it takes, each bad value
    -- everywhere, and each bad value in each place beside plausible neighbours.
    local function Lists(n)
        local lists = { { n = 0, text = "" } }
        local extra = { n = n + 1 }
        for i = 1, n + 1 do extra[i] = 1 end
        extra.text = "one too many"
        lists[#lists + 1] = extra
        for _, b in ipairs(bads) do
            local l = { n = math.max(n, 1), text = "all " .. b.label }
            for i = 1, l.n do l[i] = b.value end
            lists[#lists + 1] = l
        end
        if n < 2 then return lists end
        for i = 1, n do
            for _, fill in ipairs({ 1, "x" }) do
                for _, b in ipairs(bads) do
                    local l = { n = n, text = b.label .. " at " .. i .. " beside " .. tostring(fill) }
                    for j = 1, n do l[j] = fill end
                    l[i] = b.value
                    lists[#lists + 1] = l
                end
            end
        end
        return lists
    end

    local function Check(where, expected, ok, err)
        if ok then return end
        if type(err) ~= "string" or not err:find(expected, 1, true) then
            failures[#failures + 1] = where .. ": raised " .. tostring(err)
        end
    end

    local function ClassTable(fullName)
        local t = _G
        for part in fullName:gmatch("[^.]+") do t = t and rawget(t, part) end
        return t
    end

    -- A live instance of the class, or of a class derived from it.
    local function Make(target)
        for _, name in ipairs(target.makeFrom) do
            local maker = makers[name]
            local ok, v = pcall(function()
                if maker then return maker() end
                if target.components[name] then
                    local o = Tessel.SceneObject("probe")
                    return o:GetComponent(name) or o:AddComponent(name)
                end
                return ClassTable(name)()
            end)
            if ok and v ~= nil then return v end
        end
    end

    -- A destroyed instance: engine objects only.
    local function MakeDestroyed(target)
        if not target.engine then return nil end
        local v = Make(target)
        if v == nil then return nil end
        local victim = v
        if target.component then victim = v.sceneObject end
        if not pcall(Tessel.SceneObject.DestroyImmediate, victim) then return nil end
        return v
    end

    local binary = { __add = "+", __sub = "-", __mul = "*", __div = "/", __mod = "%", __pow = "^",
                     __idiv = "//", __concat = "..", __eq = "==", __lt = "<", __le = "<=" }
    local function Operate(op, a, b)
        return load("local a, b = ... return a " .. op .. " b")(a, b)
    end

    local badSelves = {
        { label = "nil self", value = nil },
        { label = "a string self", value = "text" },
        { label = "a number self", value = 1 },
        { label = "a table self", value = {} },
        { label = "a destroyed SceneObject self", value = gone },
        { label = "a vector self", value = Tessel.Vector3(1, 2, 3) },
        { label = "a live SceneObject self", value = Tessel.SceneObject("self") },
    }

    function Walk(target)
        local cls = ClassTable(target.class)
        local m, expected = target.member, target.expected
        local where = target.class .. "." .. m
        local lists = Lists(target.arity)
        local function Each(call)
            for _, l in ipairs(lists) do
                local ok, err = pcall(call, table.unpack(l, 1, l.n))
                Check(where .. " with " .. l.text, expected, ok, err)
            end
        end
        if target.kind == "Constructor" then
            Each(function(...) return cls(...) end)
        elseif target.kind == "Function" and binary[m] then
            local live = Make(target)
            if live == nil then failures[#failures + 1] = where .. ": no instance to operate on" return end
            -- With a described value on the left, its own operator answers and is the one named.
            for _, b in ipairs(bads) do
                Check(where .. " with " .. b.label .. " on the right", expected, pcall(Operate, binary[m], live, b.value))
                Check(where .. " with " .. b.label .. " on the left", "." .. m .. "'",
                      pcall(Operate, binary[m], b.value, live))
            end
        elseif target.kind == "Function" and m:sub(1, 2) == "__" then
            -- other operators take only operands of the class itself
        elseif target.kind == "Function" then
            Each(function(...) return cls[m](...) end)
        elseif target.kind == "StaticProperty" or target.kind == "StaticField" then
            Check(where .. " read", expected, pcall(function() return cls[m] end))
            if target.settable then
                for _, b in ipairs(bads) do
                    Check(where .. " set to " .. b.label, expected, pcall(function() cls[m] = b.value end))
                end
            end
        else
            local live = Make(target)
            if live == nil then failures[#failures + 1] = where .. ": no instance to call it on" return end
            local dead = MakeDestroyed(target)
            if target.kind == "Method" then
                local f = live[m]
                Each(function(...) return f(live, ...) end)
                local selves = { table.unpack(badSelves) }
                if dead ~= nil then selves[#selves + 1] = { label = "a destroyed self", value = dead } end
                for _, s in ipairs(selves) do
                    Check(where .. " on " .. s.label, expected, pcall(f, s.value))
                    Check(where .. " on " .. s.label .. " with 1", expected, pcall(f, s.value, 1))
                end
            else
                local fresh = Make(target)
                Check(where .. " read", expected, pcall(function() return fresh[m] end))
                if dead ~= nil then
                    Check(where .. " read on a destroyed self", expected, pcall(function() return dead[m] end))
                end
                if target.settable then
                    for _, b in ipairs(bads) do
                        Check(where .. " set to " .. b.label, expected, pcall(function() live[m] = b.value end))
                        if dead ~= nil then
                            Check(where .. " set to " .. b.label .. " on a destroyed self", expected,
                                  pcall(function() dead[m] = b.value end))
                        end
                    end
                end
            end
        end
    end

    function Failures()
        local shown = {}
        for i = 1, math.min(#failures, 400) do shown[i] = failures[i] end
        if #failures > 400 then shown[#shown + 1] = "... and " .. (#failures - 400) .. " more" end
        return table.concat(shown, "\n")
    end
)lua";

const char* KindName(MemberKind kind) {
    switch (kind) {
        case MemberKind::Method:
            return "Method";
        case MemberKind::Function:
            return "Function";
        case MemberKind::Constructor:
            return "Constructor";
        case MemberKind::Property:
            return "Property";
        case MemberKind::Field:
            return "Field";
        case MemberKind::StaticProperty:
            return "StaticProperty";
        case MemberKind::StaticField:
            return "StaticField";
    }
    return "?";
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

/// The Lua description of one member to call on `cls`: its name, what the error must name, how many
/// arguments it takes at most (over its overloads), and which classes can stand in for `cls`.
std::string TargetText(const TypeRegistry& types, const ClassInfo& cls, const std::string& name) {
    std::vector<const MemberInfo*> all = cls.FindAll(name);
    const MemberInfo& first = *all.front();
    int arity = 0;
    bool settable = false;
    for (const MemberInfo* m : all) {
        if (m->kind != first.kind) continue;
        arity = std::max(arity, m->arity);
        settable = settable || m->set != nullptr;
    }
    std::string expected =
        first.kind == MemberKind::Constructor ? cls.fullName() : first.owner->fullName() + "." + first.name;
    const ClassInfo* component = types.FindByName("Tessel.Component");
    std::string makeFrom = Quoted(cls.fullName()), components;
    for (const auto& other : types.classes()) {
        if (!other->published()) continue;
        if (other.get() != &cls && other->IsA(cls)) makeFrom += ", " + Quoted(other->fullName());
        if (component && other->IsA(*component)) components += "[" + Quoted(other->fullName()) + "] = true, ";
    }
    return "{ class = " + Quoted(cls.fullName()) + ", member = " + Quoted(name) +
           ", kind = " + Quoted(KindName(first.kind)) + ", arity = " + std::to_string(arity) +
           ", expected = " + Quoted(expected) + ", settable = " + (settable ? "true" : "false") +
           ", engine = " + (cls.kind() == ClassKind::Engine ? "true" : "false") +
           ", component = " + (component && cls.IsA(*component) ? "true" : "false") + ", makeFrom = { " + makeFrom +
           " }, components = { " + components + "} }";
}

}  // namespace

TEST(BadInput, EveryPublishedMemberRaisesAnErrorThatNamesItOrWorks) {
    VeskTest::Scratch scratch;
    std::string home = std::filesystem::current_path().string();
    std::filesystem::current_path(scratch.path());  // whatever a member writes lands here
    auto probe = VeskPack::PackBundle(
        "probe.ab", {{"note.txt", ToBytes("a note")}, {"Probe.template.json", ToBytes(R"({"name": "Probe"})")}});
    scratch.Write("probe.ab", std::string(probe.bytes.begin(), probe.bytes.end()));

    auto& types = TypeRegistry::Instance();
    Vesk::RegisterAllTypes(types);
    ScriptMachine lua(types);
    SceneObject* gone = SceneObject::Create("gone");
    lua.Globals().Set("gone", gone);
    lua.Globals().Set("goneTransform", gone->transform());
    Object::DestroyImmediate(gone);
    AnimationClip* clip = AnimationClip::FromJson(
        R"({"name": "idle", "length": 1, "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 1], [1, 1]]}]})");
    lua.Globals().Set("probeClip", clip);
    // The scripts' helper serves a machine of its own here, as it serves the game's.
    auto helperMachine = std::make_shared<ScriptMachine>(types);
    lua.Globals().Set("probeLuaHelper", std::make_shared<MMO::LuaModuleHelper>(helperMachine));
    AnimationClip* const clips[] = {clip};
    lua.Globals().Set(
        "probeController",
        AnimatorController::FromJson(
            R"({"name": "c", "layers": [{"name": "Base", "states": [{"name": "idle", "clip": "idle"}]}]})", clips));
    auto* animation = SceneObject::Create("animated")->AddComponent<Animation>();
    animation->AddClip(clip, "idle");
    lua.Globals().Set("probeState", animation->GetState("idle"));
    lua.Globals().Set("probeAudio", AudioClip::Create("tone", std::vector<float>(441, 0.25f), 1, 44100));
    lua.Globals().Set("probeTouch", Touch{});
    lua.Globals().Set("probePointer", std::make_shared<PointerEventData>());
    lua.Globals().Set("probeInlineSprite", InlineSprite{});
    lua.Globals().Set("probeLine", UILineInfo{});
    lua.Globals().Set("probeChar", UICharInfo{});
    lua.Globals().Set("probeVertex", Vertex{});
    if (auto font = ReadWholeFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", nullptr))
        lua.Globals().Set("probeFont", Object::New<Font>(*font));
    NavMeshBuildSource ground;
    ground.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    ground.indices = {0, 2, 1, 0, 3, 2};
    lua.Globals().Set("probeNavMesh", NavMeshData::FromBytes(BakeNavMesh(ground, {})));
    lua.Run(kMakers, "=makers");
    lua.Run(kWalk, "=walk");

    std::size_t walked = 0;
    for (const auto& cls : types.classes()) {
        if (!cls->published()) continue;
        std::set<std::string> names;
        for (const ClassInfo* c = cls.get(); c; c = c->base())
            for (const MemberInfo& m : c->members())
                if (m.published) names.insert(m.name);
        for (const std::string& name : names) {
            const MemberInfo& first = *cls->FindAll(name).front();
            if (first.kind == MemberKind::Constructor && first.owner != cls.get()) continue;  // not inherited
            if (kSkipped.count(cls->fullName() + "." + name)) continue;
            lua.Run("Walk(" + TargetText(types, *cls, name) + ")", "=" + cls->fullName() + "." + name);
            ++walked;
        }
    }
    EXPECT_GT(walked, 100u);
    EXPECT_EQ(lua.CallGlobal<std::string>("Failures"), "");

    // What the calls left behind is still an engine that runs.
    FrameLoop::Instance().Run(3);
    lua.ReleaseTick();
    std::filesystem::current_path(home);
}
