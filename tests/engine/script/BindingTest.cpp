/*
 * Describes native classes to the type registry and runs Lua chunks against them, checking values,
 * overloads, errors, routines and lifetimes from both sides. Each test has its own script machine,
 * while the registry and the static members of the test classes are shared by the process. Run
 * turns a failed Lua assert into a test failure, and ErrorOf returns the raised message, which
 * tables of cases compare with an expected part. Later tests look at what happens when a machine
 * closes, modules are loaded and collected objects are released.
 */
#include <gtest/gtest.h>
#include <fstream>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;

namespace {

/// A plain class with every kind of member a script meets.
class Probe : public std::enable_shared_from_this<Probe> {
public:
    int Add(int a, int b) { return a + b; }
    std::string Greet(const std::string& who) { return "hello " + who; }
    std::string Greet(const std::string& who, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += Greet(who);
        return out;
    }
    // The two reference parameters are outputs: a script passes only the text and gets three
    // results, so "abc" gives true, "a" and 3. An empty text gives false, an empty head and 0.
    bool Split(const std::string& text, std::string& head, int& length) {
        head = text.substr(0, 1);
        length = static_cast<int>(text.size());
        return !text.empty();
    }
    float scale() const { return _scale; }
    void set_scale(float s) { _scale = s; }
    // The exception becomes a Lua error with the member's name in front, "Test.Probe.Raise: no
    // such entry".
    void Raise() { throw IndexError("no such entry"); }
    Transform* Target(SceneObject* o) { return o->transform(); }

    // Its three items set the range the error tests expect: index 4 appends, while index 9 is
    // refused as outside 1..3.
    std::vector<int> ids{1, 2, 3};
    std::string label = "probe";
    int longNamed = 0;
    static constexpr int limit = 3;
    // Static, so what a script writes here or to count stays for later tests and machines in the
    // same process.
    static inline std::vector<std::string> names{"a", "b"};
    static inline int count = 7;

private:
    float _scale = 1;
};

/// A component with a list field: an engine object's list, which goes when the object goes.
class Shelf : public Component {
public:
    std::vector<Vector3> points{Vector3(1, 2, 3)};
};

/// A library: class-wide functions only, and a class nested in its table.
struct Tools {};
struct Inner {};
// The values follow the declaration, Slow 0 and Fast 1, and scripts see them as plain integers.
enum class Mode { Slow, Fast };

/// More methods than a Lua function has upvalues: M0 .. M299, each giving its number.
struct Wide : std::enable_shared_from_this<Wide> {
    int base = 1000;
};
template <int I>
int Nth(Wide& w) {
    return w.base + I;
}
// The fold expression expands to one Method call for each index, naming Nth<0> "M0", Nth<1> "M1"
// and so on.
template <std::size_t... I>
void DescribeWide(ClassBuilder<Wide> wide, std::index_sequence<I...>) {
    wide.Constructor<>();
    (wide.Method<&Nth<static_cast<int>(I)>>("M" + std::to_string(I)), ...);
}

// Shared by all routines made by Ticks, so a test that reads it has to reset it first.
int ticks = 0;
/// Counts the frames it has run in.
Routine Ticks() {
    NextFrame next;  // named: g++ 12 miscompiles temporaries inside co_await
    for (;;) {
        // Counted before the wait, so the step that runs inside the start already adds one.
        ++ticks;
        co_await next;
    }
}

struct Binding : ::testing::Test {
    // Google Test calls this once before the first fixture is made, so these classes are described
    // before the machine of any test is built.
    static void SetUpTestSuite() {
        auto& types = TypeRegistry::Instance();
        RegisterSceneTypes(types);
        // The Greet casts are needed because the bare name of an overloaded method does not say
        // which form is meant. The same script name may be described more than once, and the forms
        // then become overloads.
        types.Class<Probe>("Test.Probe")
            .Constructor<>()
            .Method<&Probe::Add>("Add")
            .Method<static_cast<std::string (Probe::*)(const std::string&)>(&Probe::Greet)>("Greet")
            .Method<static_cast<std::string (Probe::*)(const std::string&, int)>(&Probe::Greet)>("Greet")
            .Method<&Probe::Split>("Split")
            .Function<[](int n) { return "number " + std::to_string(n); }>("Kind")
            .Function<[](const std::string& s) { return "text " + s; }>("Kind")
            .Function<[](int a, int b) { return "pair " + std::to_string(a + b); }>("Kind")
            .Function<[](Lua::VarArgs args) { return "many " + std::to_string(args.count); }>("Kind")
            // Forms told apart only by an integer or a float, in both orders.
            .Function<[](int n) { return "integer " + std::to_string(n); }>("Measure")
            .Function<[](double x) { return "float " + std::to_string(x); }>("Measure")
            .Function<[](float x, int n) { return "float, integer " + std::to_string(x + n); }>("Pace")
            .Function<[](int n, float x) { return "integer, float " + std::to_string(n + x); }>("Pace")
            .Method<&Probe::Raise>("Raise")
            .Method<&Probe::Target>("Target")
            .Property<&Probe::scale, &Probe::set_scale>("scale")
            .Field<&Probe::ids>("ids")
            .Field<&Probe::label>("label")
            // Longer than the names Lua keeps a single copy of.
            .Field<&Probe::longNamed>("aFieldWhoseNameIsLongerThanAnyShortStringOfLua")
            .Constant<&Probe::limit>("limit")
            .StaticField<&Probe::names>("names")
            .StaticField<&Probe::count>("count")
            .Function<[](const Bytes& b) { return Bytes(b.rbegin(), b.rend()); }>("Reverse")
            .Function<&Ticks>("Ticks");
        types.Class<Shelf>("Test.Shelf").Base<Component>().Field<&Shelf::points>("points");
        // 300 passes the 255 upvalues a Lua function may have, so the members cannot all be held
        // as upvalues of one function.
        DescribeWide(types.Class<Wide>("Test.Wide"), std::make_index_sequence<300>{});
        types.Class<Tools>("Test.Tools").Function<[](int n) { return 2 * n; }>("Twice");
        types.Class<Inner>("Test.Tools.Inner").Function<[] { return "inner"; }>("Name");
        types.Enum<Mode>("Test.Mode").Value("Slow", Mode::Slow).Value("Fast", Mode::Fast);
    }
    /// Runs a chunk; a failing Lua assert fails the test with Lua's message.
    void Run(const std::string& code) {
        try {
            // The = tells Lua to use the rest of the chunk name as it stands, so messages begin
            // with test and the line number.
            lua.Run(code, "=test");
        } catch (const LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    /// The message of the error the chunk raises.
    std::string ErrorOf(const std::string& code) {
        try {
            lua.Run(code, "=test");
        } catch (const LuaError& e) {
            return e.what();
        }
        // Contains none of the messages the tests expect, so a chunk that runs through without an
        // error fails its case.
        return "no error";
    }
    // Made anew for each test, so globals and replaced metamethods do not pass from one test to
    // another.
    ScriptMachine lua;
};

}  // namespace

TEST_F(Binding, ValuesHaveFieldsOperatorsAndEquality) {
    // Values compare by their components, so a freshly made vector equals a computed one. q turns
    // (1, 0, 0) to (0, 0, -1), and q * q turns it on to (-1, 0, 0). A colour times a number scales
    // alpha as well, so 1 becomes 0.5.
    Run(R"lua(
        local V = Tessel.Vector3
        local a = V(1, 2, 3)
        assert(a.x == 1 and a.y == 2 and a.z == 3)
        assert(a + V(1, 1, 1) == V(2, 3, 4))
        assert(a * 2 == V(2, 4, 6) and 2 * a == V(2, 4, 6))
        assert(V(3, 0, 0).magnitude == 3)
        assert(V.up == V(0, 1, 0))
        a.x = 5
        assert(a.x == 5)
        assert(tostring(V(1, 0, 0)) == "(1.00, 0.00, 0.00)")
        local q = Tessel.Quaternion.Euler(0, 90, 0)
        assert(q * V(1, 0, 0) == V(0, 0, -1))
        -- operators whose candidates take as many operands are told apart by the operands' classes
        assert(q * q == Tessel.Quaternion.Euler(0, 180, 0) and (q * q) * V(1, 0, 0) == V(-1, 0, 0))
        local C = Tessel.Color
        assert(C(1, 0.5, 0, 1) * 0.5 == C(0.5, 0.25, 0, 0.5))
        assert(C(1, 0.5, 0, 1) * C(0.5, 0.5, 0.5, 1) == C(0.5, 0.25, 0, 1))
        assert(C(0.25, 0, 0, 0) + C(0.25, 0, 0, 1) == C(0.5, 0, 0, 1))
    )lua");
}

TEST_F(Binding, AMethodOfAValueChangesThatValue) {
    // Set and Normalize change the very value the script holds: (3, 0, 0) itself becomes (1, 0,
    // 0). For a property that value is a copy, so it has to be assigned back to move the
    // transform.
    Run(R"lua(
        local V = Tessel.Vector3
        local v = V(1, 2, 3)
        assert(v:Set(4, 5, 6) == nil)
        assert(v == V(4, 5, 6), tostring(v))
        local n = V(3, 0, 0)
        n:Normalize()
        assert(n == V(1, 0, 0), tostring(n))
        -- a property's value is a copy: changing it leaves the transform where it was
        local t = Tessel.SceneObject("moved").transform
        local p = t.position
        p:Set(7, 8, 9)
        assert(p == V(7, 8, 9) and t.position == V(0, 0, 0), tostring(t.position))
        t.position = p
        assert(t.position == V(7, 8, 9))
    )lua");
    const ClassInfo* vector = TypeRegistry::Instance().Find("Tessel.Vector3");
    ASSERT_NE(vector, nullptr);
    const MemberInfo* set = vector->Find("Set");
    ASSERT_NE(set, nullptr);
    // No arrow follows the parameters, because Set has no result; the object it is called on is
    // counted neither here nor in arity.
    EXPECT_EQ(set->signature(), "(number, number, number)");
    EXPECT_EQ(set->arity, 3);
}

TEST_F(Binding, MembersOverloadsOutputsAndLiveLists) {
    // The list read from p is live, so p.ids[1] = 10 changes the native vector. Assigning to the
    // index just past the end appends, which is how ids[4] makes three items into four.
    Run(R"lua(
        local p = Test.Probe()
        assert(p:Add(2, 3) == 5)
        assert(p:Greet("x") == "hello x")
        assert(p:Greet("x", 2) == "hello xhello x")
        local ok, head, length = p:Split("abc")
        assert(ok == true and head == "a" and length == 3)
        p.scale = 2.5
        assert(p.scale == 2.5)
        assert(#p.ids == 3 and p.ids[1] == 1)
        p.ids[1] = 10
        p.ids[4] = 4
        assert(p.ids[1] == 10 and #p.ids == 4)
        -- a list read from one object is a right value for another's: its items are copied
        local q = Test.Probe()
        q.ids = p.ids
        q.ids[1] = 99
        assert(#q.ids == 4 and q.ids[4] == 4 and p.ids[1] == 10)
        Test.Probe.names[2] = "z"
        assert(Test.Probe.names[2] == "z" and Test.Probe.count == 7)
        Test.Probe.count = 8
    )lua");
    EXPECT_EQ(Probe::names[1], "z");
    EXPECT_EQ(Probe::count, 8);
}

TEST_F(Binding, EachMemberKnowsTheFormScriptsCallItIn) {
    const ClassInfo* probe = TypeRegistry::Instance().Find("Test.Probe");
    ASSERT_NE(probe, nullptr);
    // Gives one entry for each form under the name, in the order in which they were described; a
    // member without a signature shows as (none).
    auto forms = [&](std::string_view name) {
        std::vector<std::string> out;
        for (const MemberInfo* m : probe->FindAll(name)) out.push_back(m->signature ? m->signature() : "(none)");
        return out;
    };
    using Forms = std::vector<std::string>;
    EXPECT_EQ(forms("Add"), (Forms{"(integer, integer) -> integer"}));
    EXPECT_EQ(forms("Greet"), (Forms{"(string) -> string", "(string, integer) -> string"}));
    EXPECT_EQ(forms("Split"), (Forms{"(string) -> boolean, string, integer"}));  // outputs follow the result
    EXPECT_EQ(forms("Raise"), (Forms{"()"}));
    EXPECT_EQ(forms("Target"), (Forms{"(Tessel.SceneObject) -> Tessel.Transform"}));
    // The constructor is kept as __call, the metamethod by which Lua lets a class table be called
    // like a function.
    EXPECT_EQ(forms("__call"), (Forms{"() -> Test.Probe"}));
    EXPECT_EQ(forms("scale"), (Forms{"number"}));
    EXPECT_EQ(forms("ids"), (Forms{"{integer}"}));
    EXPECT_EQ(forms("names"), (Forms{"{string}"}));
    EXPECT_EQ(forms("Reverse"), (Forms{"(string) -> string"}));  // bytes are strings
    EXPECT_EQ(forms("Ticks"), (Forms{"() -> Tessel.Routine"}));
}

TEST_F(Binding, ClassTablesRaiseOnNamesTheyDoNotHave) {
    Run(R"lua(
        assert(Test.Tools.Twice(2) == 4 and Test.Tools.Inner.Name() == "inner")
        assert(Test.Mode.Fast == 1)
        assert(Test.Probe.Reverse("abc") == "cba")
    )lua");
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"local x = Test.Tools.nothing", "'Test.Tools' has no member 'nothing'"},
        {"Test.Tools.nothing = 1", "'Test.Tools' has no member 'nothing'"},
        {"local x = Test.Tools.Inner.nothing", "'Test.Tools.Inner' has no member 'nothing'"},
        {"local x = Test.Mode.Medium", "'Test.Mode' has no member 'Medium'"},
        {"local x = Test.Probe.nothing", "'Test.Probe' has no member 'nothing'"},
        {"local x = Tessel.Vector3.nothing", "'Tessel.Vector3' has no member 'nothing'"},
    };
    for (const auto& c : cases) {
        std::string error = ErrorOf(c.code);
        // Searched for as a part, because Lua puts the chunk name and line before the message.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n  raised: " << error;
    }
    // rawget goes past the metatable and shows that the refused assignment above left nothing in
    // the table.
    Run("assert(Test.Nothing == nil and rawget(Test.Tools, 'nothing') == nil)");  // namespaces are plain tables
}

TEST_F(Binding, MembersAreFoundByTheirNameHoweverItWasMade) {
    // Lua keeps a single copy of strings up to 40 characters; this field name has 46, so two equal
    // ones may be separate strings and have to be compared by content. Joining the pieces at run
    // time gives such a second copy. M254 and M299 reach members around and beyond the upvalue
    // limit.
    Run(R"lua(
        local p = Test.Probe()
        local long = "aFieldWhoseNameIsLongerThan" .. "AnyShortStringOfLua"
        p[long] = 5
        assert(p[long] == 5 and p.aFieldWhoseNameIsLongerThanAnyShortStringOfLua == 5)
        local scale, add = "sc" .. string.lower("ALE"), table.concat({"A", "dd"})
        p[scale] = 4
        assert(p.scale == 4 and p[scale] == 4 and p[add](p, 1, 2) == 3 and p[add] == p.Add)
        assert(Test.Probe["li" .. "mit"] == 3 and Test.Probe["co" .. "unt"] == Test.Probe.count)
        local w = Test.Wide()
        assert(w:M0() == 1000 and w:M254() == 1254 and w:M299() == 1299 and w.M7 == w["M" .. 7])
    )lua");
    // A key that is not a name still has to give a readable message: numbers are shown by value
    // and true by its type. The name ending in Luz differs from a real field in its last letter
    // alone, so a match on length or beginning would be wrong.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"local x = Test.Probe()[1]", "'Test.Probe' has no member '1'"},
        {"local x = Test.Probe()[true]", "'Test.Probe' has no member 'boolean'"},
        {"Test.Probe()[2.5] = 1", "'Test.Probe' has no member '2.5'"},
        {"local x = Test.Probe()['aFieldWhoseNameIsLongerThanAnyShortStringOfLuz']",
         "'Test.Probe' has no member 'aFieldWhoseNameIsLongerThanAnyShortStringOfLuz'"},
        {"Tessel.SceneObject('t').transform.childCount = 1", "'Tessel.Transform.childCount' is read-only"},
        {"Test.Probe.limit = 4", "'Test.Probe.limit' is read-only"},
        {"Test.Probe().Add = 1", "'Test.Probe' has no member 'Add'"},
        {"Test.Probe().aFieldWhoseNameIsLongerThanAnyShortStringOfLua = 'x'",
         "bad value for 'Test.Probe.aFieldWhoseNameIsLongerThanAnyShortStringOfLua' (integer expected, got string)"},
    };
    for (const auto& c : cases) {
        std::string error = ErrorOf(c.code);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n  raised: " << error;
    }
}

// The script takes Color's index function, replaces those of Vector3 and collects five times, then
// fills memory with 2000 strings of differing lengths, so that anything freed is likely to be
// overwritten. Color's function must still read x from a vector as 1, while indexing a vector
// directly gives the script's 0.
TEST_F(Binding, AClassWhoseDotFunctionsAScriptReplacedLeavesOtherClassesSound) {
    // Other classes' index functions still reach the class's members once its own are gone and
    // collected (the address sanitizer saw them read freed memory).
    Run(R"lua(
        local V, C = Tessel.Vector3, Tessel.Color
        local vmt = debug.getmetatable(V(1, 2, 3))
        local colourIndex = debug.getmetatable(C(1, 1, 1, 1)).__index
        vmt.__index = function() return 0 end
        vmt.__newindex = function() end
        for _ = 1, 5 do collectgarbage("collect") end
        local keep = {}
        for i = 1, 2000 do keep[i] = string.rep(string.char(65 + i % 26), 3000 + i) end
        local ok, x = pcall(colourIndex, V(1, 2, 3), "x")
        assert(ok and x == 1, tostring(x))
        assert(V(4, 5, 6).x == 0, "the script's own function answers")
    )lua");
}

TEST_F(Binding, ScriptsHoldTestStopAndStartRoutines) {
    ticks = 0;
    // A routine made by a call has not begun; StartRoutine runs its first step. StopRoutine takes
    // the handle or the routine itself, and a stopped routine is not running but does not count as
    // done either.
    Run(R"lua(
        local host = Tessel.SceneObject("host").transform
        local r = Test.Probe.Ticks()
        assert(not r.started and not r.done)
        local h = host:StartRoutine(r)
        assert(r.started and h.running, "the first step runs inside the start")
        assert(r == r and h ~= host:StartRoutine(Test.Probe.Ticks()))
        assert(not pcall(host.StartRoutine, host, r), "a routine starts once")
        h:Stop()
        assert(not h.running and not r.done)

        local second = Test.Probe.Ticks()
        local other = host:StartRoutine(second)
        host:StopRoutine(second)
        assert(not other.running)
        local third = host:StartRoutine(Test.Probe.Ticks())
        host:StopRoutine(third)
        assert(not third.running)
        local never = Test.Probe.Ticks()
        never:Stop()
        assert(not host:StartRoutine(never).running, "a stopped routine does not run")
        host:StopAllRoutines()
    )lua");
    // They are r, the one started inside the comparison, second and third. The refused second
    // start of r adds nothing, and no frame is run that would add more.
    EXPECT_EQ(ticks, 4);  // the first steps of the four routines that were started live
}

TEST_F(Binding, OneNativeObjectIsOneLuaValue) {
    SceneObject* o = SceneObject::Create("hero");
    lua.Globals().Set("hero", o);
    // rawequal passes over __eq, so it proves that both reads gave the same userdata and not just
    // two equal ones.
    Run(R"lua(
        local t1 = hero.transform
        local t2 = hero.transform
        assert(rawequal(t1, t2))
        assert(t1.sceneObject == hero)
        assert(hero.name == "hero")
        t1.position = Tessel.Vector3(1, 2, 3)
    )lua");
    EXPECT_EQ(o->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(Binding, AScriptAsksWhetherAnObjectIsAlive) {
    lua.Globals().Set("later", SceneObject::Create("later"));
    lua.Globals().Set("now", SceneObject::Create("now"));
    Run(R"lua(
        local O = Tessel.SceneObject
        O.Destroy(later)
        O.DestroyImmediate(now)
        assert(O.IsAlive(later))  -- until the end of the frame
        assert(not O.IsAlive(now) and not O.IsAlive(nil))
        assert(not pcall(O.IsAlive, "text"))
    )lua");
}

// A form with fixed parameters goes before the open one when both fit: K(1, 2) gives "pair 3" and
// not "many 2". With no argument or with three, the open form is the sole match.
TEST_F(Binding, OverloadsAreChosenByCountAndThenByType) {
    // One argument fits three forms and is told apart by its type; two fit the pair and the open
    // form; twenty fit only the open form.
    Run(R"lua(
        local K = Test.Probe.Kind
        assert(K(3) == "number 3", K(3))
        assert(K("a") == "text a", K("a"))
        assert(K(1, 2) == "pair 3", K(1, 2))
        assert(K() == "many 0", K())
        assert(K(1, 2, 3) == "many 3", K(1, 2, 3))
        local t = {}
        for i = 1, 20 do t[i] = i end
        assert(K(table.unpack(t)) == "many 20")

        -- Lua tells 3 from 3.0, and so does the choice: each number goes to a parameter of its own
        -- subtype first, whatever the order the forms were described in
        local M, P = Test.Probe.Measure, Test.Probe.Pace
        assert(M(3) == "integer 3", M(3))
        assert(M(3.0):find("^float 3%.0"), M(3.0))
        assert(P(2.0, 1):find("^float, integer 3%.0"), P(2.0, 1))
        assert(P(2, 1.0):find("^integer, float 3%.0"), P(2, 1.0))
        -- where no form takes its own subtype, a whole-valued float is still an integer and an
        -- integer a float; a float that is not whole goes where it fits
        assert(K(3.0) == "number 3", K(3.0))
        assert(K(2.5) == "many 1", K(2.5))
        assert(P(2.0, 1.0):find("^float, integer 3%.0"), P(2.0, 1.0))
        -- the engine's own: a range of floats gives a float
        assert(math.type(Tessel.Random.Range(0.0, 1.0)) == "float")
        assert(math.type(Tessel.Random.Range(0, 10)) == "integer")
    )lua");
}

TEST_F(Binding, BadCallsRaiseErrorsThatNameTheMember) {
    SceneObject* o = SceneObject::Create("gone");
    lua.Globals().Set("gone", o);
    Object::DestroyImmediate(o);
    // Argument numbers leave out the object before the colon, so 'x' in Add(1, 'x') is #2. With a
    // dot the first argument is taken as the object, which makes Add(1, 2) fail on its self. 0/0
    // is not a number and 1.5 is not whole, so neither passes as an integer.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"Test.Probe():Add(1, 'x')", "bad argument #2 to 'Test.Probe.Add' (integer expected, got string)"},
        {"Test.Probe():Add(1, 0/0)", "bad argument #2 to 'Test.Probe.Add'"},
        {"Test.Probe():Add(1, 1.5)", "integer (the number has no integer value)"},
        {"Test.Probe():Add(1)", "bad argument #2 to 'Test.Probe.Add'"},
        {"Test.Probe().Add(1, 2)", "bad self to 'Test.Probe.Add'"},
        {"Tessel.Vector3():Set(1, 'x', 3)", "bad argument #2 to 'Tessel.Vector3.Set' (number expected, got string)"},
        {"Tessel.Vector3().Set(1, 2, 3)", "bad self to 'Tessel.Vector3.Set' (Tessel.Vector3 expected, got number"},
        {"Test.Probe():Raise()", "Test.Probe.Raise: no such entry"},
        {"Test.Probe():Target(gone)", "expected, got a destroyed Tessel.SceneObject"},
        {"local n = gone.name", "bad self to 'Tessel.Object.name'"},
        // a destroyed object called rightly is named as destroyed, with no hint about the colon
        {"gone:SetActive(true)",
         "bad self to 'Tessel.SceneObject.SetActive' (Tessel.SceneObject expected, got a destroyed "
         "Tessel.SceneObject)"},
        {"Test.Probe().nothing = 1", "'Test.Probe' has no member 'nothing'"},
        {"local x = Test.Probe().nothing", "'Test.Probe' has no member 'nothing'"},
        {"Test.Probe().scale = 'big'", "bad value for 'Test.Probe.scale' (number expected, got string)"},
        {"Test.Probe():Greet(1, 2, 3)", "no overload of 'Test.Probe.Greet' takes (number, number, number)"},
        // with '.' the first argument is no object called on, and it is named with the others
        {"Test.Probe().Greet(Tessel.Vector3(), 'a', 'b', 'c')",
         "no overload of 'Test.Probe.Greet' takes (Tessel.Vector3, string, string, string)"},
        {"local x = Test.Probe().ids[1] ; Test.Probe().ids[9] = 1", "index 9 is out of range 1..3"},
        {"Tessel.Vector3.nothing = 1", "'Tessel.Vector3' has no member 'nothing'"},
        // Values of another class, another described or foreign userdata, or none at all.
        {"local v = Tessel.Vector3(1, 2, 3) + Tessel.Color(1, 1, 1)",
         "bad argument #2 to 'Tessel.Vector3.__add' (Tessel.Vector3 expected, got Tessel.Color)"},
        {"local v = Tessel.Vector3(1, 2, 3) + io.stdout", "bad argument #2 to 'Tessel.Vector3.__add'"},
        {"local v = Tessel.Vector3(1, 2, 3) - 1",
         "bad argument #2 to 'Tessel.Vector3.__sub' (Tessel.Vector3 expected, got number)"},
        {"Tessel.SceneObject('t').transform.position = Tessel.Vector2(1, 2)",
         "bad value for 'Tessel.Transform.position' (Tessel.Vector3 expected, got Tessel.Vector2)"},
        {"local q = Tessel.Quaternion.Euler(0, 90, 0) * Test.Probe()", "no overload of 'Tessel.Quaternion.__mul'"},
        {"local d = Tessel.Vector3.Dot(Tessel.Vector3(), nil)",
         "bad argument #2 to 'Tessel.Vector3.Dot' (Tessel.Vector3 expected, got nil)"},
        {"Tessel.SceneObject.Destroy(Tessel.SceneObject('t').transform)", "Destroy: a transform goes only with its"},
        {"Tessel.SceneObject.DestroyImmediate(Tessel.SceneObject('t').transform)", "destroy the object instead"},
    };
    for (const auto& c : cases) {
        std::string error = ErrorOf(c.code);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n  raised: " << error;
    }
}

TEST_F(Binding, ListErrorsNameTheFieldAndTheClassOfWhatTheyGot) {
    // Both names are globals, so they last from one chunk to the next, and points keeps the list
    // after the shelf is destroyed.
    Run("shelf = Tessel.SceneObject('shelf'):AddComponent('Test.Shelf') points = shelf.points");
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"points[1] = Tessel.Color(1, 1, 1)",
         "bad value for 'Test.Shelf.points[1]' (Tessel.Vector3 expected, got Tessel.Color)"},
        {"Test.Probe().ids[2] = 'x'", "bad value for 'Test.Probe.ids[2]' (integer expected, got string)"},
        {"points[3] = Tessel.Vector3()", "Test.Shelf.points: index 3 is out of range 1..1"},
        {"Test.Probe().ids = {1, Tessel.Color(1, 1, 1)}",
         "bad value for 'Test.Probe.ids' (table of integer expected, got Tessel.Color at item 2)"},
        {"Tessel.SceneObject.DestroyImmediate(shelf.sceneObject) local n = #points",
         "Test.Shelf.points: the list belongs to a destroyed Test.Shelf"},
        {"local p = points[1]", "Test.Shelf.points: the list belongs to a destroyed Test.Shelf"},
    };
    // The order of the cases matters: the fifth destroys the shelf, and the sixth reads the list
    // after that.
    for (const auto& c : cases) {
        std::string error = ErrorOf(c.code);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n  raised: " << error;
    }
}

TEST_F(Binding, ScriptValuesOutliveTheirMachine) {
    // Declared outside the block so that they are still there when the machine inside it has been
    // closed.
    LuaFunction f;
    Delegate<int(int)> twice, same;
    {
        ScriptMachine other;
        other.Run("function twice(n) return n * 2 end");
        f = other.Globals().GetFunction("twice");
        EXPECT_EQ(f.Call<int>(21), 42);
        twice = Delegate<int(int)>(std::make_shared<Lua::LuaDelegateTarget<int, int>>(f));
        // Fetches the function a second time, so equality has to look at the Lua function and not
        // at the address of the wrapper.
        same = Delegate<int(int)>(
            std::make_shared<Lua::LuaDelegateTarget<int, int>>(other.Globals().GetFunction("twice")));
        EXPECT_TRUE(twice == same);  // two delegates of one Lua function are equal
        EXPECT_EQ(twice(4), 8);
    }
    EXPECT_FALSE(f.valid());
    EXPECT_THROW(f.Call<int>(1), LuaError);
    EXPECT_THROW(twice(1), LuaError);
}

TEST_F(Binding, RequireAsksTheNativeLoadersAndModules) {
    lua.AddLoader(ScriptMachine::Loader::FromLambda([](const std::string& module, std::string& chunk) {
        // Chunk names that begin with @ are shown by Lua as file names, so errors in this module
        // would name x.Start.lua.
        chunk = "@" + module + ".lua";
        // An empty optional says that this loader does not have the module, which is how "missing"
        // ends as an error.
        return module == "x.Start" ? std::optional<Bytes>(ToBytes("return { answer = 42 }")) : std::nullopt;
    }));
    lua.AddModule("native", [](lua_State* L) {
        lua_pushinteger(L, 7);
        // The number of results left on the stack, as for any Lua C function; that one value is
        // what require returns.
        return 1;
    });
    Run(R"lua(
        assert(require("x.Start").answer == 42)
        assert(require("native") == 7)
        assert(not pcall(require, "missing"))
    )lua");
    // Nothing on disk is found by require: not a script in the working directory, not the
    // system's own build of a native module.
    std::ofstream("stray.lua") << "return 'ran'";
    // The stream above is a temporary, so the file is written and closed before this chunk runs.
    Run(R"lua(
        assert(not pcall(require, "stray"))
        assert(not pcall(require, "lpeg"))
    )lua");
    std::remove("stray.lua");
}

TEST_F(Binding, TheReleaseTickLetsGoOfCollectedObjects) {
    auto probe = std::make_shared<Probe>();
    std::weak_ptr<Probe> watch = probe;
    lua.Globals().Set("p", probe);
    probe.reset();
    // The collection does not free the native object; it leaves a pending release, which
    // ReleaseTick carries out.
    lua.Run("p = nil collectgarbage()");
    EXPECT_FALSE(watch.expired());  // held until the tick
    EXPECT_GT(lua.PendingReleases(), 0u);
    lua.ReleaseTick();
    EXPECT_TRUE(watch.expired());
}

// Frames as the host runs them: a script that keeps what it made for a few seconds (a path, a chat
// line, a task's closure) and then lets it go, and the release tick every hundredth frame. What
// has grown old and gone must be collected as play goes on, not only by a full collection: the
// heap stays within a few times what is live, however long the game runs.
TEST_F(Binding, OldGarbageIsCollectedAsTheHostTicks) {
    // Each call overwrites one of 300 slots, so an entry lives for 300 frames and is garbage
    // afterwards. slot runs from 1 to 300 and then returns to 1, as 300 % 300 + 1 is 1.
    lua.Run(R"lua(
        recent, slot = {}, 0
        function Frame()
            slot = slot % 300 + 1
            recent[slot] = { text = string.rep("x", 200) .. slot, at = { slot, slot + 1 } }
            return collectgarbage("count")
        end
    )lua");
    const Tessel::LuaFunction frame = lua.Globals().GetFunction("Frame");
    double most = 0;
    for (int i = 1; i <= 40000; ++i) {
        const double kb = frame.Call<double>();
        if (i % 100 == 0) lua.ReleaseTick();
        // The first 30000 frames let the heap settle; only the peak after that is measured.
        if (i > 30000) most = std::max(most, kb);
    }
    lua.Run("collectgarbage('collect') live = collectgarbage('count')");
    const double live = *lua.Globals().Get<double>("live");
    EXPECT_LT(most, 3 * live) << "KB at most over the last 10000 frames, against " << live << " KB live";
}

namespace {
struct Lists {
    // The label adds its length and a missing one adds 0: {1, 2, 3} with nil gives 6, and an empty
    // list with 'ab' gives 2.
    static int Total(const std::vector<int>& items, const std::optional<std::string>& label) {
        int total = label ? static_cast<int>(label->size()) : 0;
        for (int i : items) total += i;
        return total;
    }
};
}  // namespace

TEST_F(Binding, ListsAndOptionalsTakenByConstReference) {
    TypeRegistry::Instance().Class<Lists>("Test.Lists").Function<&Lists::Total>("Total");
    // The fixture's machine was built before this class was described, so the script runs in a new
    // one.
    ScriptMachine fresh;
    try {
        fresh.Run("assert(Test.Lists.Total({1, 2, 3}, nil) == 6) assert(Test.Lists.Total({}, 'ab') == 2)");
    } catch (const LuaError& e) {
        ADD_FAILURE() << e.what();
    }
}
