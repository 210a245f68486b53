// Every published member, called from a script with arguments it cannot use, must either work or
// raise a Lua error that names it; the process lives either way. The walk is driven by the
// registry, so each class described later is covered as soon as RegisterAllTypes describes it.

#include <unistd.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/FrameLoop.h"
#include "engine/script/ScriptMachine.h"
#include "player/ProbeWorld.h"

using namespace Tessel;

namespace {

/// Members that would block or end the process, by full name. They are not called.
const std::set<std::string> kSkipped = {};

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
           ", kind = " + Quoted(VeskTest::KindName(first.kind)) + ", arity = " + std::to_string(arity) +
           ", expected = " + Quoted(expected) + ", settable = " + (settable ? "true" : "false") +
           ", engine = " + (cls.kind() == ClassKind::Engine ? "true" : "false") +
           ", component = " + (component && cls.IsA(*component) ? "true" : "false") + ", makeFrom = { " + makeFrom +
           " }, components = { " + components + "} }";
}

}  // namespace

TEST(BadInput, EveryPublishedMemberRaisesAnErrorThatNamesItOrWorks) {
    VeskTest::ProbeWorld world;
    ScriptMachine& lua = world.lua;
    auto& types = world.types;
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
}
