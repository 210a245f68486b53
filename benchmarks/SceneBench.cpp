// Scene work: moving transforms from a script, idle frames beside inactive objects, copying a
// tree. Each against the plainest way to do the same work.

#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "support/Figures.h"
#include "support/PlainLua.h"

using namespace Tessel;
using namespace VeskBench;

namespace {

/// A component that updates every frame and carries a stored field.
class Spinner : public Component {
public:
    void Update() override { angle += speed; }
    float speed = 1, angle = 0;
};

constexpr const char* TransformMeta = "Plain.Transform";

int PlainTransformNewIndex(lua_State* L) {
    Transform* t = CheckPlainPointer<Transform>(L, 1, TransformMeta);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "position") != 0) return luaL_error(L, "no member '%s'", key);
    auto* v = static_cast<PlainVector*>(luaL_checkudata(L, 3, PlainVectorMeta));
    t->set_position(Vector3(v->x, v->y, v->z));
    return 0;
}

constexpr int Moved = 1000;

/// 1,000 transforms, in `ours` as the binding publishes them and in `plain` as hand-written ones.
struct MoveFixture {
    MoveFixture() {
        lua_State* L = lua.state();
        luaL_newmetatable(L, TransformMeta);
        lua_pushcfunction(L, PlainTransformNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pop(L, 1);
        OpenPlainVector(L);
        lua_createtable(L, Moved, 0);
        lua_createtable(L, Moved, 0);
        for (int i = 1; i <= Moved; ++i) {
            Transform* t = SceneObject::Create("moved")->transform();
            Lua::Stack<Transform*>::Push(L, t);
            lua_rawseti(L, -3, i);
            PushPlainPointer(L, t, TransformMeta);
            lua_rawseti(L, -2, i);
        }
        lua_setglobal(L, "plain");
        lua_setglobal(L, "ours");
    }
    ScriptMachine lua;
};

MoveFixture& Movers() {
    static MoveFixture fixture;
    return fixture;
}

Body Move(const std::string& list, const std::string& vectors) {
    std::string code =
        "local ts, V = " + list + ", " + vectors + " for i = 1, #ts do ts[i].position = V.Vector3(i, 0, 0) end";
    return [code](benchmark::State& state) {
        lua_State* L = Movers().lua.state();
        int chunk = LoadChunk(L, code);
        for (auto _ : state) RunChunk(L, chunk);
        luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    };
}

/// Frames, with or without 100,000 inactive objects that carry updating components.
Body Frames(bool withInactive) {
    return [withInactive](benchmark::State& state) {
        std::vector<SceneObject*> parked;
        if (withInactive)
            for (int i = 0; i < 100'000; ++i) {
                SceneObject* o = SceneObject::Create("parked");
                o->AddComponent<Spinner>();
                o->SetActive(false);
                parked.push_back(o);
            }
        FrameLoop::Instance().RunFrame();  // settles what the objects asked for
        for (auto _ : state) FrameLoop::Instance().RunFrame();
        for (SceneObject* o : parked) Object::DestroyImmediate(o);
    };
}

constexpr int TreeSize = 60;

/// Node i (from 1) hangs under node (i - 1) / 4: a root, its four children, and so on.
SceneObject* BuildTree() {
    std::vector<SceneObject*> nodes;
    nodes.reserve(TreeSize);
    for (int i = 0; i < TreeSize; ++i) {
        SceneObject* o = SceneObject::Create("node");
        if (i > 0) o->transform()->SetParent(nodes[static_cast<std::size_t>((i - 1) / 4)]->transform(), false);
        o->transform()->set_localPosition(Vector3(static_cast<float>(i), 1, 0));
        o->AddComponent<Spinner>()->speed = static_cast<float>(i);
        nodes.push_back(o);
    }
    return nodes.front();
}

/// Makes trees with `make`, destroying them a batch at a time outside the timing.
template <class Make>
void Trees(benchmark::State& state, Make&& make) {
    std::vector<SceneObject*> made;
    made.reserve(256);
    for (auto _ : state) {
        made.push_back(make());
        if (made.size() == 256) {
            state.PauseTiming();
            for (SceneObject* o : made) Object::DestroyImmediate(o);
            made.clear();
            state.ResumeTiming();
        }
    }
    for (SceneObject* o : made) Object::DestroyImmediate(o);
}

}  // namespace

int main(int argc, char** argv) {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    DescribeComponent<Spinner>(types, "Bench.Spinner").Base<Component>().Field<&Spinner::speed>("speed");
    Clock::Instance().SetFixedStep(true);

    Ratio("scene.move", 1.2, Move("ours", "Tessel"), Move("plain", "Plain"));
    Ratio("scene.idle", 1.5, Frames(true), Frames(false));
    Ratio(
        "scene.copy", 2.0,
        [](benchmark::State& state) {
            SceneObject* original = BuildTree();
            Trees(state, [original] { return SceneObject::Instantiate(original); });
            Object::DestroyImmediate(original);
        },
        [](benchmark::State& state) { Trees(state, [] { return BuildTree(); }); });
    return Main(argc, argv);
}
