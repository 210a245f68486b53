// Every published member, called from a script rightly, works: the walk reads each member's form
// from the registry ("(integer, Tessel.Vector3?) -> boolean"), makes arguments of those types the
// way a script makes them, and calls it. A member that raises, or that takes the process down, is
// a fault of the member, its thunk or its publication.

#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/device/Display.h"
#include "engine/device/Input.h"
#include "engine/foundation/SafeFile.h"
#include "engine/navigation/NavMeshBaker.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/FrameLoop.h"
#include "engine/script/ScriptMachine.h"
#include "player/ProbeWorld.h"

using namespace Tessel;

namespace {

/// Members that are not called, by full name, with the reason.
const std::map<std::string, std::string> kSkipped = {
    {"Tessel.TrailRenderer.GetPosition", "a trail has points only after it has moved over frames"},
    {"Tessel.AudioClip.FromOggVorbis", "needs a Vorbis stream; the audio tests decode encoded ones"},
    {"Vesk.VeskEngine.Utils.FileUtils_ex.ConvertStringToTexture2D",
     "needs a picture as Base64, which no published member makes"},
    {"Vesk.VeskEngine.Game.DuckResult.GetLen", "needs a loaded resource, which the resource tests load"},
    {"Vesk.VeskEngine.Game.DuckResult.using_path", "needs a loaded resource, which the resource tests load"},
    {"Vesk.VeskEngine.Game.DuckLoadMgr.ReadyToWork", "needs the id of a resource in the game's tables"},
    {"Vesk.VeskEngine.Game.DuckLoadMgr.RecycleDuckItem", "needs an item of a loaded resource"},
    {"MMO.NickUI.BaseNickPad.Update", "needs a plate bound to a character view, which the plate tests bind"},
};

/// Where the right values of a member are narrower than its types: by full name (or full name and
/// form, for one overload), what stands in for the value of a parameter type or position, and
/// what the member is called on. Each entry is a function that makes the value.
constexpr const char* kArguments = R"lua(
    local function Const(v) return function() return v end end
    local function With(parent, ...)
        for _, name in ipairs({ ... }) do Tessel.SceneObject(name).transform:SetParent(parent.transform, false) end
        return parent
    end
    local probeObject = function() return Tessel.SceneObject("probe object") end
    local clipJson = [=[{"name": "idle", "length": 1,
                         "curves": [{"path": "", "property": "localPosition.y", "keys": [[0, 1], [1, 1]]}]}]=]
    local controllerJson = [=[{"name": "c", "layers": [{"name": "Base", "states": [{"name": "idle", "clip": "idle"}]}]}]=]
    arguments = {
        ["Tessel.SceneObject.AddComponent"] = { string = Const("Tessel.Image") },
        ["Tessel.Transform.GetChild"] = { self = function() return With(Tessel.SceneObject("parent"), "child").transform end },
        ["Tessel.Texture2D.__call"] = { integer = Const(4) },
        ["Tessel.Texture2D.Resize"] = { integer = Const(4) },
        ["Tessel.Texture2D.SetPixels"] = { [1] = function()
            local colours = {}
            for i = 1, 16 do colours[i] = Tessel.Color(1, 1, 1, 1) end
            return colours
        end },
        ["Tessel.RenderTexture.__call"] = { [1] = Const(4), [2] = Const(4) },
        ["Tessel.RenderTexture.GetTemporary"] = { [1] = Const(4), [2] = Const(4) },
        ["Tessel.LineRenderer.SetPosition"] = { self = function()
            local line = Tessel.SceneObject("line"):AddComponent("Tessel.LineRenderer")
            line.positionCount = 1
            return line
        end },
        ["Tessel.Font.__call"] = { string = function() return probeFontBytes end },
        ["Tessel.AnimationCurve.RemoveKey"] = { self = function() return Tessel.AnimationCurve.Linear(0, 0, 1, 1) end },
        ["Tessel.AnimationClip.FromJson"] = { string = Const(clipJson) },
        ["Tessel.AnimationClip.SetCurve"] = { [1] = Const(""), [2] = Const("localPosition.y") },
        ["Tessel.AnimatorController.FromJson"] = { string = Const(controllerJson),
                                                   [2] = function() return { probeClip } end },
        ["Tessel.AudioClip.Create"] = { [2] = function() return { 0.25, 0.25 } end, [3] = Const(1), [4] = Const(44100) },
        ["Vesk.VeskEngine.Utils.LuaFile.ReadSecretFromFile"] = { integer = Const(1) },
        ["Vesk.VeskEngine.Utils.LuaFile.LoadSecretFromFile"] = { integer = Const(1) },
        ["Vesk.VeskEngine.Utils.LuaFile.WriteSecretToFile"] = { integer = Const(1) },
        ["Tessel.NavMeshData.FromBytes"] = { string = function() return probeNavMeshBytes end },
        ["Vesk.VeskEngine.Base.ObjRefHelper.GetFieldInfos"] = { any = probeObject },
        ["Vesk.VeskEngine.Base.ObjRefHelper.GetFieldValue"] = { [1] = probeObject, [2] = Const("name") },
        ["Vesk.VeskEngine.Base.ObjRefHelper.SetFieldValue"] = { [1] = probeObject, [2] = Const("name"),
                                                               [3] = Const("renamed") },
        ["Vesk.VeskEngine.Base.ObjRefHelper.TryGetFieldValue"] = { [1] = probeObject, [2] = Const("name") },
        ["Vesk.VeskEngine.Base.ObjRefHelper.TryGetStaticFieldValue (any, string) -> boolean, any"] = {
            [1] = function() return Tessel.Vector3 end, [2] = Const("zero") },
        ["Vesk.VeskEngine.Base.ObjRefHelper.TryInvoke"] = { [1] = probeObject, [2] = Const("SetActive"),
                                                           [3] = function() return { true } end },
        ["Vesk.VeskEngine.Base.ObjRefHelper.TryInvokeStatic (any, string, any) -> boolean, any"] = {
            [1] = function() return Tessel.Vector3 end, [2] = Const("Dot"),
            [3] = function() return { Tessel.Vector3(1, 0, 0), Tessel.Vector3(0, 1, 0) } end },
        ["Vesk.VeskEngine.Base.GameObjectExtensions.CollectGameObjectsHasComponent"] = {
            string = Const("Tessel.Transform") },
        ["Vesk.VeskEngine.Utils.LuaFile.LuaReader.ReadDouble"] = {
            self = function() return Vesk.VeskEngine.Utils.LuaFile.ReadFromData(string.pack("<d", 1.5)) end },
        ["Vesk.VeskEngine.Utils.LuaFile.LuaReader.ReadString"] = {
            self = function() return Vesk.VeskEngine.Utils.LuaFile.ReadFromData("\3abc") end },
        ["Vesk.VeskEngine.Utils.FileUtils_ex.GetFiles"] = { string = Const(".") },
        ["MMO.Game.PathFinder.PathFinder.AddNavMeshLink"] = { string = Const(string.pack("<i4", 0)) },  -- no links
        ["Vesk.VeskEngine.Game.DevBaseConfig.SetScreenRotationFunc"] = {
            ["function"] = Const(function() return true end) },
        ["Vesk.VeskEngine.UI.GameLoadingView.DelayTimeChangeNotice"] = { [1] = function() return { "a notice" } end },
        ["MMO.SC.Zealot.MoveList"] = { [1] = function() return { Tessel.Vector3(1, 0, 0) } end },
        ["MMO.SC.Flag.MoveFlag.MoveList"] = { [1] = function() return { Tessel.Vector3(1, 0, 0) } end },
        ["MMO.NickUI.NickPad.SetShow ({boolean})"] = { [1] = function() return { true, true, true, true, true, true, true } end },
        ["MMO.NickUI.NickOne.GetNum"] = { self = function() return probeNickOne() end },
        ["MMO.NickUI.NickOne.Fly"] = { self = function() return probeNickOne() end },
        ["MMO.NickUI.NickOne.pos"] = { self = function() return probeNickOne() end },
        ["MMO.NickUI.NickMgr.GetImage"] = { self = function() return probeSprites() end },
        ["MMO.NickUI.NickMgr.RecycleImage"] = { self = function() return probeSprites() end },
        ["MMO.SC.Flag.WarningPro.CircleWarning"] = { self = function() return probeWarning() end },
        ["MMO.SC.Flag.WarningPro.RectWarning"] = { self = function() return probeWarning() end },
    }
    -- A number with its place under the name plates' layer.
    function probeNickOne()
        makers["MMO.NickUI.NickMgr"]()
        return MMO.NickUI.NickOne():SetInfo(Tessel.SceneObject("number").transform)
    end
    -- The plates' manager with sprite 0 registered.
    function probeSprites()
        local mgr = makers["MMO.NickUI.NickMgr"]()
        mgr:InitSprite(0, "probe", "probe")
        return mgr
    end
    -- A marker with its model (child 0) and the model's fill (child 1 of it).
    function probeWarning()
        local marker = Tessel.SceneObject("marker")
        With(marker, "model")
        With(marker.transform:GetChild(0).sceneObject, "edge", "fill")
        return marker:AddComponent("MMO.SC.Flag.WarningPro")
    end
    makers["Vesk.VeskEngine.Game.GameCameraManager"] = function()
        local camera = Tessel.SceneObject("game camera"):AddComponent("Vesk.VeskEngine.Game.GameCameraManager")
        camera:AwakeProc()
        return camera
    end
)lua";

/// Calls one target rightly; collects what it raises.
constexpr const char* kWalk = R"lua(
    local failures = {}

    local function ClassTable(fullName)
        local t = _G
        for part in fullName:gmatch("[^.]+") do t = t and rawget(t, part) end
        return t
    end

    local Value

    -- A live instance of the class, or of a class derived from it.
    local function Make(fullName)
        local from = derived[fullName] or { fullName }
        for _, name in ipairs(from) do
            local ok, v = pcall(function()
                local maker = makers[name]
                if maker then return maker() end
                if components[name] then
                    local o = Tessel.SceneObject("probe")
                    return o:GetComponent(name) or o:AddComponent(name)
                end
                return ClassTable(name)()
            end)
            if ok and v ~= nil then return v end
        end
    end

    -- A value of a type named as the registry names it: "integer", "Tessel.Vector3?", "{string}".
    function Value(typeName)
        if typeName:sub(-1) == "?" then return nil end
        if typeName:sub(1, 1) == "{" then return {} end
        if typeName == "boolean" then return false end
        if typeName == "integer" then return 0 end
        if typeName == "number" then return 1 end
        if typeName == "string" then return "probe" end
        if typeName == "function" then return function() end end
        if typeName == "table" then return {} end
        if typeName == "any" then return nil end
        if enums[typeName] ~= nil then return enums[typeName] end
        local v = Make(typeName)
        if v == nil then error("no value of " .. typeName .. " could be made", 0) end
        return v
    end

    -- The parameter types of a form, and whether it takes more after them.
    local function Params(form)
        local list = form:match("^%((.-)%)")
        local types = {}
        if list and list ~= "" then
            for t in (list .. ", "):gmatch("(.-), ") do types[#types + 1] = t end
        end
        if types[#types] == "..." then types[#types] = nil end
        return types
    end

    local function Given(where, form) return arguments[where .. " " .. form] or arguments[where] or {} end

    -- Whether the optional parameters are given values rather than nil.
    local filled = false

    local function Arguments(where, form)
        local given = Given(where, form)
        local params = Params(form)
        local args = { n = #params }
        for i, t in ipairs(params) do
            local make = given[i] or given[t]
            if make then
                args[i] = make()
            elseif filled then
                args[i] = Value((t:gsub("%?$", "")))
            else
                args[i] = Value(t)
            end
        end
        return table.unpack(args, 1, args.n)
    end

    -- What a property holds is a right value for it; one that reads as nothing is given a value.
    local function Holding(v, typeName)
        if v == nil then return Value((typeName:gsub("%?$", ""))) end
        return v
    end

    local unary = { __unm = function(a) return -a end, __len = function(a) return #a end,
                    __tostring = function(a) return tostring(a) end }
    local binary = { __add = "+", __sub = "-", __mul = "*", __div = "/", __mod = "%", __pow = "^",
                     __idiv = "//", __concat = "..", __eq = "==", __lt = "<", __le = "<=" }

    local function Call(t)
        local cls = ClassTable(t.class)
        local m = t.member
        local where = t.class .. "." .. m
        if t.kind == "Constructor" then
            return cls(Arguments(where, t.form))
        elseif t.kind == "Function" and binary[m] then
            local a, b = Arguments(where, t.form)
            return load("local a, b = ... return a " .. binary[m] .. " b")(a, b)
        elseif t.kind == "Function" and unary[m] then
            return unary[m]((Arguments(where, t.form)))
        elseif t.kind == "Function" then
            return cls[m](Arguments(where, t.form))
        elseif t.kind == "StaticProperty" or t.kind == "StaticField" then
            local v = cls[m]
            if t.settable then cls[m] = Holding(v, t.form) end
            return
        end
        local given = Given(where, t.form)
        local live = given.self and given.self() or Make(t.class)
        if live == nil then error("no instance of " .. t.class .. " could be made", 0) end
        if t.kind == "Method" then return live[m](live, Arguments(where, t.form)) end
        local v = live[m]
        if t.settable then live[m] = Holding(v, t.form) end
    end

    function Walk(t)
        filled = false
        local ok, err = pcall(Call, t)
        if not ok then
            failures[#failures + 1] = t.class .. "." .. t.member .. " " .. t.form .. ": " .. tostring(err)
        end
        -- Once more with each optional argument given, where the member takes any.
        local calls = t.kind == "Method" or t.kind == "Function" or t.kind == "Constructor"
        if not (calls and (t.form:match("^%((.-)%)") or ""):find("?", 1, true)) then return end
        filled = true
        ok, err = pcall(Call, t)
        if not ok then
            failures[#failures + 1] = t.class .. "." .. t.member .. " " .. t.form .. " with its options given: " ..
                                      tostring(err)
        end
    end

    function Failures() return table.concat(failures, "\n") end
)lua";

// Makes a Lua string literal of the text by putting a backslash before each quote and backslash:
// a"b becomes "a\"b". Line breaks are passed on as they are, and a Lua literal of this kind cannot
// hold a bare one, so the text must have none. That holds for what comes here: class names, member
// names and forms.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Without this a quote in the text would end the literal early, and Lua would read the
        // rest as code.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

/// The Lua tables the walk makes its values from: the classes that stand in for each class,
/// components, and the first constant of each enumeration.
std::string Tables(const TypeRegistry& types) {
    // May be null. The components table then stays empty, and Make falls back on calling the class
    // for them.
    const ClassInfo* component = types.FindByName("Tessel.Component");
    // Each string opens a Lua table that is closed on return. The entries end in commas, the last
    // one too, which Lua allows.
    std::string derived = "derived = {\n", componentList = "components = {\n", enums = "enums = {\n";
    // Enumerations are taken before the test for publication, so one that is not published itself
    // still gets a value for the members that want it. The constant goes over as its number, and
    // since the walk compares the entry with nil, a first constant of 0 serves as well as any
    // other.
    for (const auto& cls : types.classes()) {
        if (!cls->constants.empty())
            enums += "[" + Quoted(cls->fullName()) + "] = " + std::to_string(cls->constants.front().second) + ",\n";
        // A class without an entry in `derived` is not lost: Make then tries just the name it was
        // asked for.
        if (!cls->published()) continue;
        // Components cannot be made by a plain call: the walk makes an object and adds the
        // component to it, or takes the one that the object already has.
        if (component && cls->IsA(*component)) componentList += "[" + Quoted(cls->fullName()) + "] = true,\n";
        // The class itself stands first, and Make takes the first name in the list that yields a
        // value. A derived class therefore stands in only where the class cannot be made.
        std::string from = Quoted(cls->fullName());
        // Goes through all classes again for each published one, which is affordable because the
        // tables are built once. The class itself is left out here, being in the list already.
        for (const auto& other : types.classes())
            if (other->published() && other.get() != cls.get() && other->IsA(*cls))
                from += ", " + Quoted(other->fullName());
        // Full names contain dots, so they need the bracketed form of a key: ["Tessel.Image"] = {
        // ... }.
        derived += "[" + Quoted(cls->fullName()) + "] = { " + from + " },\n";
    }
    // The three tables are plain assignments and so become globals, where the walk's functions
    // look for them by the names derived, components and enums.
    return derived + "}\n" + componentList + "}\n" + enums + "}\n";
}

}  // namespace

// Sets up the process, then the world, then loads the Lua chunks and hands the members to Walk one
// at a time. An error raised in Lua is collected and the walk goes on, so one run reports them
// all; a crash ends it at once. The calls share one world in registry order, so each meets what
// the earlier ones left. Some makers therefore put things right first, as the one for NickMgr sets
// two layers back to 2 and 17.
TEST(RightCalls, EveryPublishedMemberCalledRightlyWorks) {
    // Whatever a member would send off this machine goes to a loopback port where nothing listens.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"})
        setenv(name, "http://127.0.0.1:9", 1);
    // These list hosts that are reached without a proxy. Left set, they would let requests to
    // those hosts go round the address given above. Both spellings are cleared, as programs differ
    // in which one they read.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    // One finger is down, as a touch's members want.
    InputEvent press;
    // No release is queued after this press, so nothing in the test itself lifts the finger again.
    press.kind = InputEvent::Kind::PointerDown;
    press.position = {10, 10};
    // Queued before the frame begins, so that the frame starting on the next line can take the
    // press in.
    Input::Instance().Queue(press);
    Input::Instance().BeginFrame();
    // A member that wants a picture draws off screen: no window opens where a display is.
    DisplayOptions offScreen;
    // Set before the world is built and the first member is called, since any of them may be the
    // one that asks for a picture.
    offScreen.headless = true;
    Display::Instance().Configure(offScreen);

    // From here to the end of the test the working directory is the world's scratch directory, so
    // relative paths used by the members stay inside it.
    VeskTest::ProbeWorld world;
    ScriptMachine& lua = world.lua;
    // The world has made a finished Font from this file, but the Font constructor takes the file's
    // bytes as a string. They get a global of their own, which kArguments passes on. Without the
    // file the global stays nil, and the constructor is called with nil.
    if (auto font = ReadWholeFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", nullptr))
        lua.Globals().Set("probeFontBytes", *font);
    // The same square as in ProbeWorld, baked again because the world keeps only the finished
    // NavMeshData, while NavMeshData.FromBytes has to be called with bytes.
    NavMeshBuildSource ground;
    ground.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    ground.indices = {0, 2, 1, 0, 3, 2};
    // Passed on as a string. A Lua string may hold zero bytes, so binary data goes through whole.
    lua.Globals().Set("probeNavMeshBytes", BakeNavMesh(ground, {}));
    // The tables have to be there before the first Walk. The chunk that uses them looks them up
    // only when a value is made, so their place among these three lines is free.
    lua.Run(Tables(world.types), "=tables");
    // Has to come after the world was built: while loading, this chunk adds the camera manager's
    // maker to the `makers` table, and there would be no table to add it to.
    lua.Run(kArguments, "=arguments");
    // Walk and Failures share one list that is local to this chunk. Running the chunk a second
    // time would start an empty list and lose what was collected.
    lua.Run(kWalk, "=walk");

    // Counts members, not calls. A member with an optional argument is called twice, first with
    // nil and then with a value, and still counts once; a skipped one does not count.
    std::size_t walked = 0;
    for (const auto& cls : world.types.classes()) {
        // A published member of an unpublished class is passed over, as scripts have no table
        // under that class's name.
        if (!cls->published()) continue;
        for (const MemberInfo& m : cls->members()) {
            if (!m.published) continue;
            // This spelling is the key of both kSkipped and the arguments table, as in
            // "Tessel.Transform.GetChild". An entry whose key differs in a single letter has no
            // effect.
            const std::string where = cls->fullName() + "." + m.name;
            // The key has no form in it, so one entry leaves out all overloads of that name. To
            // treat one overload apart, the arguments table also accepts the name followed by a
            // space and the form.
            if (kSkipped.count(where)) continue;
            // The form decides the arguments. For "(integer, Tessel.Vector3?) -> boolean" the
            // first call passes 0 and nil, and the second passes 0 and a new Vector3. Without a
            // signature the member is taken to have no parameters. For a property the form is the
            // name of its type, from which a value is made if the property reads as nil.
            const std::string form = m.signature ? m.signature() : "()";
            // Each member gets a small chunk of its own, a single call of Walk with a table of
            // five fields. `settable` tells whether the walk writes back the value it has read.
            // The chunk is named after the member, so an error that Walk does not catch itself
            // still says which one it was.
            lua.Run("Walk { class = " + Quoted(cls->fullName()) + ", member = " + Quoted(m.name) +
                        ", kind = " + Quoted(VeskTest::KindName(m.kind)) + ", form = " + Quoted(form) +
                        ", settable = " + (m.set ? "true" : "false") + " }",
                    "=" + where);
            ++walked;
        }
    }
    // Guards against an empty success: if the registry lost its types, nothing would be called,
    // and the list of failures would be empty as well.
    EXPECT_GT(walked, 2000u);
    // Failures joins its list with line breaks, so comparing it with the empty string prints each
    // failed call on a line of its own, with the member's form and the error.
    EXPECT_EQ(lua.CallGlobal<std::string>("Failures"), "");

    // What the calls left behind is still an engine that runs.
    FrameLoop::Instance().Run(3);
    // Comes last, after the frames and while the world still stands, so the machine goes through
    // its release step with everything that the walk left in it.
    lua.ReleaseTick();
}
