/*
 * Describes the engine's maths types, scene classes and singletons to a TypeRegistry, through
 * which Lua scripts reach them. RegisterSceneTypes makes two passes, maths and then scene, with
 * one chain of builder calls per class. A chain names C++ members as template arguments, or
 * captureless lambdas where a member's own signature does not suit a script. The singletons are
 * looked up inside the lambdas, when a script uses them, so registering creates none of them. No
 * state is kept here: the result is all in the registry passed in.
 */
#include "engine/scene/RegisterSceneTypes.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Random.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

// The kind of entry decides where the first argument comes from. A Method is called on a value, so
// its lambda takes that value first, as Set on Vector3 does; a Function is static and takes just
// what the script passes. Repeating a name adds another signature under it. Names such as __add
// and __mul are Lua's metamethods, through which a script's operators reach these functions.
void DescribeMaths(TypeRegistry& types) {
    // Lua looks for __mul on the left operand and, when there is none, on the right one. Both v *
    // 2 and 2 * v therefore arrive here, the second with the number first, and each order needs
    // its own entry; (3, 4) gives (6, 8) either way.
    types.Class<Vector2>("Tessel.Vector2")
        .Constructor<>()
        .Constructor<float, float>()
        .Field<&Vector2::x>("x")
        .Field<&Vector2::y>("y")
        .Property<&Vector2::magnitude>("magnitude")
        .Property<&Vector2::sqrMagnitude>("sqrMagnitude")
        .Property<&Vector2::normalized>("normalized")
        .Function<&Vector2::Dot>("Dot")
        .Function<&Vector2::Distance>("Distance")
        .Function<&Vector2::Lerp>("Lerp")
        .Function<&Vector2::Angle>("Angle")
        .Function<[](Vector2 a, Vector2 b) { return a + b; }>("__add")
        .Function<[](Vector2 a, Vector2 b) { return a - b; }>("__sub")
        .Function<[](Vector2 a) { return -a; }>("__unm")
        .Function<[](Vector2 a, float s) { return a * s; }>("__mul")
        .Function<[](float s, Vector2 a) { return a * s; }>("__mul")
        .Function<[](Vector2 a, float s) { return a / s; }>("__div")
        .StaticProperty<[] { return Vector2(); }>("zero")
        .StaticProperty<[] { return Vector2(1, 1); }>("one");

    // The two-argument form is a Factory because a function, not a constructor, fills in the
    // missing z: Vector3(2, 5) gives (2, 5, 0). Set writes through the reference it receives and
    // so changes that vector in place, while the operators return a new one.
    types.Class<Vector3>("Tessel.Vector3")
        .Constructor<>()
        .Factory<[](float x, float y) { return Vector3(x, y, 0); }>()
        .Constructor<float, float, float>()
        .Field<&Vector3::x>("x")
        .Field<&Vector3::y>("y")
        .Field<&Vector3::z>("z")
        .Property<&Vector3::magnitude>("magnitude")
        .Property<&Vector3::sqrMagnitude>("sqrMagnitude")
        .Property<&Vector3::normalized>("normalized")
        .Method<&Vector3::Normalize>("Normalize")
        .Method<[](Vector3& v, float x, float y, float z) { v = Vector3(x, y, z); }>("Set")
        .Function<&Vector3::Dot>("Dot")
        .Function<&Vector3::Cross>("Cross")
        .Function<&Vector3::Distance>("Distance")
        .Function<&Vector3::Lerp>("Lerp")
        .Function<&Vector3::LerpUnclamped>("LerpUnclamped")
        .Function<&Vector3::MoveTowards>("MoveTowards")
        .Function<&Vector3::Angle>("Angle")
        .Function<&Vector3::Project>("Project")
        .Function<&Vector3::ProjectOnPlane>("ProjectOnPlane")
        .Function<&Vector3::Scale>("Scale")
        .Function<&Vector3::Min>("Min")
        .Function<&Vector3::Max>("Max")
        .Function<[](Vector3 a, Vector3 b) { return a + b; }>("__add")
        .Function<[](Vector3 a, Vector3 b) { return a - b; }>("__sub")
        .Function<[](Vector3 a) { return -a; }>("__unm")
        .Function<[](Vector3 a, float s) { return a * s; }>("__mul")
        .Function<[](float s, Vector3 a) { return a * s; }>("__mul")
        .Function<[](Vector3 a, float s) { return a / s; }>("__div")
        .StaticProperty<&Vector3::zero>("zero")
        .StaticProperty<&Vector3::one>("one")
        .StaticProperty<&Vector3::up>("up")
        .StaticProperty<&Vector3::down>("down")
        .StaticProperty<&Vector3::left>("left")
        .StaticProperty<&Vector3::right>("right")
        .StaticProperty<&Vector3::forward>("forward")
        .StaticProperty<&Vector3::back>("back");

    types.Class<Vector4>("Tessel.Vector4")
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Field<&Vector4::x>("x")
        .Field<&Vector4::y>("y")
        .Field<&Vector4::z>("z")
        .Field<&Vector4::w>("w")
        .Function<[](Vector4 a, Vector4 b) { return a + b; }>("__add")
        .Function<[](Vector4 a, Vector4 b) { return a - b; }>("__sub")
        .Function<[](Vector4 a, float s) { return a * s; }>("__mul");

    // The two __mul entries differ in the right operand: a quaternion there combines two
    // rotations, a vector there is rotated. The operands are passed on in the order the script
    // wrote them, which matters, since a * b and b * a are in general different rotations.
    types.Class<Quaternion>("Tessel.Quaternion")
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Field<&Quaternion::x>("x")
        .Field<&Quaternion::y>("y")
        .Field<&Quaternion::z>("z")
        .Field<&Quaternion::w>("w")
        .Property<&Quaternion::eulerAngles>("eulerAngles")
        .Property<&Quaternion::normalized>("normalized")
        .Function<[](float x, float y, float z) { return Quaternion::Euler(x, y, z); }>("Euler")
        .Function<[](Vector3 e) { return Quaternion::Euler(e); }>("Euler")
        .Function<&Quaternion::AngleAxis>("AngleAxis")
        .Function<[](Vector3 f) { return Quaternion::LookRotation(f); }>("LookRotation")
        .Function<[](Vector3 f, Vector3 u) { return Quaternion::LookRotation(f, u); }>("LookRotation")
        .Function<&Quaternion::Inverse>("Inverse")
        .Function<&Quaternion::Slerp>("Slerp")
        .Function<&Quaternion::Lerp>("Lerp")
        .Function<&Quaternion::RotateTowards>("RotateTowards")
        .Function<&Quaternion::FromToRotation>("FromToRotation")
        .Function<&Quaternion::Angle>("Angle")
        .Function<&Quaternion::Dot>("Dot")
        .Function<[](Quaternion a, Quaternion b) { return a * b; }>("__mul")
        .Function<[](Quaternion q, Vector3 v) { return q * v; }>("__mul")
        .StaticProperty<&Quaternion::identity>("identity");

    // A colour can be multiplied by a colour or by a number; the type of the right operand tells
    // the two __mul entries apart.
    types.Class<Color>("Tessel.Color")
        .Constructor<>()
        .Constructor<float, float, float>()
        .Constructor<float, float, float, float>()
        .Field<&Color::r>("r")
        .Field<&Color::g>("g")
        .Field<&Color::b>("b")
        .Field<&Color::a>("a")
        .Function<&Color::Lerp>("Lerp")
        .Function<[](Color a, Color b) { return a * b; }>("__mul")
        .Function<[](Color a, float s) { return a * s; }>("__mul")
        .Function<[](Color a, Color b) { return a + b; }>("__add")
        .StaticProperty<&Color::white>("white")
        .StaticProperty<&Color::black>("black")
        .StaticProperty<&Color::clear>("clear")
        .StaticProperty<&Color::red>("red")
        .StaticProperty<&Color::green>("green")
        .StaticProperty<&Color::blue>("blue")
        .StaticProperty<&Color::yellow>("yellow");

    // The four fields can be assigned, while the edges and center have getters alone. A script
    // therefore moves or resizes a rectangle through x, y, width and height.
    types.Class<Rect>("Tessel.Rect")
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Field<&Rect::x>("x")
        .Field<&Rect::y>("y")
        .Field<&Rect::width>("width")
        .Field<&Rect::height>("height")
        .Property<&Rect::xMin>("xMin")
        .Property<&Rect::yMin>("yMin")
        .Property<&Rect::xMax>("xMax")
        .Property<&Rect::yMax>("yMax")
        .Property<&Rect::center>("center")
        .Method<&Rect::Contains>("Contains")
        .Method<&Rect::Overlaps>("Overlaps");

    types.Class<Bounds>("Tessel.Bounds")
        .Constructor<>()
        .Constructor<Vector3, Vector3>()
        .Field<&Bounds::center>("center")
        .Field<&Bounds::size>("size")
        .Property<&Bounds::extents>("extents")
        .Property<&Bounds::min>("min")
        .Property<&Bounds::max>("max")
        .Method<&Bounds::Encapsulate>("Encapsulate")
        .Method<&Bounds::Contains>("Contains")
        .Method<&Bounds::Intersects>("Intersects");

    // Elements are reached through Get and Set, not as fields. The product keeps the operands in
    // the script's order, as matrix multiplication does not commute.
    types.Class<Matrix4x4>("Tessel.Matrix4x4")
        .Constructor<>()
        .Method<&Matrix4x4::Get>("Get")
        .Method<&Matrix4x4::Set>("Set")
        .Property<&Matrix4x4::inverse>("inverse")
        .Property<&Matrix4x4::transpose>("transpose")
        .Method<&Matrix4x4::MultiplyPoint>("MultiplyPoint")
        .Method<&Matrix4x4::MultiplyPoint3x4>("MultiplyPoint3x4")
        .Method<&Matrix4x4::MultiplyVector>("MultiplyVector")
        .Function<&Matrix4x4::TRS>("TRS")
        .Function<&Matrix4x4::Perspective>("Perspective")
        .Function<&Matrix4x4::Ortho>("Ortho")
        .Function<[](const Matrix4x4& a, const Matrix4x4& b) { return a * b; }>("__mul")
        .StaticProperty<&Matrix4x4::identity>("identity");

    // A class is described under a C++ type, so a set of static functions needs one to stand
    // under. This empty struct serves as that, and no value of it is made. The singletons below do
    // the same, each with its own tag to keep their entries apart.
    struct MathfTag {};
    // The constants are wrapped in lambdas because a StaticProperty is given a getter.
    types.Class<MathfTag>("Tessel.Mathf")
        .Function<&Mathf::Clamp>("Clamp")
        .Function<&Mathf::Clamp01>("Clamp01")
        .Function<&Mathf::Lerp>("Lerp")
        .Function<&Mathf::LerpUnclamped>("LerpUnclamped")
        .Function<&Mathf::InverseLerp>("InverseLerp")
        .Function<&Mathf::MoveTowards>("MoveTowards")
        .Function<&Mathf::DeltaAngle>("DeltaAngle")
        .Function<&Mathf::Approximately>("Approximately")
        .StaticProperty<[] { return Mathf::PI; }>("PI")
        .StaticProperty<[] { return Mathf::Deg2Rad; }>("Deg2Rad")
        .StaticProperty<[] { return Mathf::Rad2Deg; }>("Rad2Deg");
}

// Where C++ has default arguments or overloads, the entries below spell out each form a script may
// call. A pointer to a member function does not carry its default arguments, so a shorter call
// needs a lambda, and an overloaded name needs a lambda or a cast to pick one signature.
void DescribeScene(TypeRegistry& types) {
    types.Enum<Space>("Tessel.Space").Value("World", Space::World).Value("Self", Space::Self);
    types.Enum<LoadSceneMode>("Tessel.LoadSceneMode")
        .Value("Single", LoadSceneMode::Single)
        .Value("Additive", LoadSceneMode::Additive);

    // These are getters alone; creating, loading and activating scenes go through
    // Tessel.SceneManager below.
    types.Class<Scene>("Tessel.Scene")
        .Base<Object>()
        .Property<&Scene::isLoaded>("isLoaded")
        .Property<&Scene::rootCount>("rootCount")
        .Property<&Scene::rootObjects>("rootObjects");

    // Scripts make objects through Create, by way of factories, and name component classes by
    // text, since they have no C++ type to give. activeSelf and activeInHierarchy can only be
    // read; SetActive makes the change. The argument of SendMessage is text in the form offered
    // here. The shorter Instantiate forms leave the omitted arguments to C++.
    types.Class<SceneObject>("Tessel.SceneObject")
        .Base<Object>()
        .Factory<[] { return SceneObject::Create(); }>()
        .Factory<[](std::string name) { return SceneObject::Create(std::move(name)); }>()
        .Property<&SceneObject::transform>("transform")
        .Property<&SceneObject::scene>("scene")
        .Property<&SceneObject::layer, &SceneObject::set_layer>("layer")
        .Property<&SceneObject::activeSelf>("activeSelf")
        .Property<&SceneObject::activeInHierarchy>("activeInHierarchy")
        .Method<&SceneObject::SetActive>("SetActive")
        .Method<[](SceneObject& o, const std::string& type) { return o.AddComponent(type); }>("AddComponent")
        .Method<[](SceneObject& o, const std::string& type) { return o.GetComponent(type); }>("GetComponent")
        .Method<[](SceneObject& o, const std::string& m) { return o.SendMessage(m); }>("SendMessage")
        .Method<[](SceneObject& o, const std::string& m, const std::string& a) { return o.SendMessage(m, a); }>(
            "SendMessage")
        .Function<[](const std::string& path) { return SceneObject::Find(path); }>("Find")
        .Function<&SceneObject::DontDestroyOnLoad>("DontDestroyOnLoad")
        .Function<[](SceneObject* o) { return SceneObject::Instantiate(o); }>("Instantiate")
        .Function<[](SceneObject* o, Transform* parent) { return SceneObject::Instantiate(o, parent); }>("Instantiate")
        .Function<[](SceneObject* o, Transform* parent, bool stays) {
            return SceneObject::Instantiate(o, parent, stays);
        }>("Instantiate")
        .Function<[](Object* o) { Object::Destroy(o); }>("Destroy")
        .Function<[](Object* o) { Object::DestroyImmediate(o); }>("DestroyImmediate")
        .Function<[](Lua::VarArgs args) {
            // The one member that takes a destroyed object without raising: it is how a script asks.
            if (args.count == 0) return false;
            // The shell behind a script's handle can outlast the object, and then holds a null
            // object pointer. That case must be answered before the Stack conversion below, which
            // raises for a destroyed object.
            if (ObjectShell* shell = Lua::ShellOf(Lua::HandleAt(args.L, args.first)); shell && !shell->object)
                return false;
            // A shell that still has its object is not taken as proof of life: IsAlive has the
            // last word.
            return Object::IsAlive(Lua::Stack<Object*>::Get(args.L, args.first));
        }>("IsAlive");

    // Routines reach scripts as values to hold, test, stop and start on a component. A routine
    // stands for its shared state, so two values of one routine compare equal.
    types.Class<Routine>("Tessel.Routine")
        .Property<&Routine::started>("started")
        .Property<&Routine::done>("done")
        .Method<[](const Routine& r) { RoutineScheduler::Instance().Stop(r.state()); }>("Stop")
        .Function<[](const Routine& a, const Routine& b) { return a == b; }>("__eq");
    // This is what StartRoutine returns. Stop here and Stop on Routine end in the same scheduler
    // call, reaching the state through lock() and state(). Without __eq, Lua would compare two
    // handles by identity, and two values for one routine would differ.
    types.Class<RoutineHandle>("Tessel.RoutineHandle")
        .Property<&RoutineHandle::running>("running")
        .Method<[](const RoutineHandle& h) { RoutineScheduler::Instance().Stop(h.lock()); }>("Stop")
        .Function<[](const RoutineHandle& a, const RoutineHandle& b) { return a == b; }>("__eq");

    // CancelInvoke and IsInvoking take an optional name in C++, split here into two entries:
    // without an argument they concern the calls of every method, with a name just those of that
    // method. A repeating call with delay 1 and rate 0.5 is due after 1, 1.5 and 2 seconds, and so
    // on. The frame loop looks at these calls once a frame, after Update, so they land on frames
    // and not on exact times.
    types.Class<Component>("Tessel.Component")
        .Base<Object>()
        .Property<&Component::sceneObject>("sceneObject")
        .Property<&Component::transform>("transform")
        .Property<&Component::enabled, &Component::set_enabled>("enabled")
        .Property<&Component::isActiveAndEnabled>("isActiveAndEnabled")
        .Method<&Component::Invoke>("Invoke")
        .Method<&Component::InvokeRepeating>("InvokeRepeating")
        .Method<[](Component& c) { c.CancelInvoke(); }>("CancelInvoke")
        .Method<[](Component& c, const std::string& m) { c.CancelInvoke(m); }>("CancelInvoke")
        .Method<[](Component& c) { return c.IsInvoking(); }>("IsInvoking")
        .Method<[](Component& c, const std::string& m) { return c.IsInvoking(m); }>("IsInvoking")
        .Method<&Component::StartRoutine>("StartRoutine")
        .Method<static_cast<void (Component::*)(const RoutineHandle&)>(&Component::StopRoutine)>("StopRoutine")
        .Method<static_cast<void (Component::*)(const Routine&)>(&Component::StopRoutine)>("StopRoutine")
        .Method<&Component::StopAllRoutines>("StopAllRoutines");

    // A getter with a setter makes a property writable, a lone getter makes it read-only: forward
    // can be assigned, right and up cannot; localScale can, lossyScale cannot. SetParent with one
    // argument passes true as the second, so a script that wants false must use the two-argument
    // form.
    DescribeComponent<Transform>(types, "Tessel.Transform")
        .Base<Component>()
        .Property<&Transform::parent, &Transform::set_parent>("parent")
        .Method<&Transform::SetParent>("SetParent")
        .Method<[](Transform& t, Transform* p) { t.SetParent(p, true); }>("SetParent")
        .Property<&Transform::root>("root")
        .Property<&Transform::childCount>("childCount")
        .Method<&Transform::GetChild>("GetChild")
        .Method<[](Transform& t, const std::string& path) { return t.Find(path); }>("Find")
        .Method<&Transform::IsChildOf>("IsChildOf")
        .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
        .Method<&Transform::SetSiblingIndex>("SetSiblingIndex")
        .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
        .Method<&Transform::SetAsLastSibling>("SetAsLastSibling")
        .Method<&Transform::DetachChildren>("DetachChildren")
        .Property<&Transform::position, &Transform::set_position>("position")
        .Property<&Transform::localPosition, &Transform::set_localPosition>("localPosition")
        .Property<&Transform::rotation, &Transform::set_rotation>("rotation")
        .Property<&Transform::localRotation, &Transform::set_localRotation>("localRotation")
        .Property<&Transform::eulerAngles, &Transform::set_eulerAngles>("eulerAngles")
        .Property<&Transform::localEulerAngles, &Transform::set_localEulerAngles>("localEulerAngles")
        .Property<&Transform::localScale, &Transform::set_localScale>("localScale")
        .Property<&Transform::lossyScale>("lossyScale")
        .Property<&Transform::forward, &Transform::set_forward>("forward")
        .Property<&Transform::right>("right")
        .Property<&Transform::up>("up")
        .Property<&Transform::localToWorldMatrix>("localToWorldMatrix")
        .Property<&Transform::worldToLocalMatrix>("worldToLocalMatrix")
        .Property<&Transform::hasChanged, &Transform::set_hasChanged>("hasChanged")
        .Method<&Transform::TransformPoint>("TransformPoint")
        .Method<&Transform::InverseTransformPoint>("InverseTransformPoint")
        .Method<&Transform::TransformDirection>("TransformDirection")
        .Method<&Transform::InverseTransformDirection>("InverseTransformDirection")
        .Method<&Transform::TransformVector>("TransformVector")
        .Method<&Transform::InverseTransformVector>("InverseTransformVector")
        .Method<&Transform::Translate>("Translate")
        .Method<[](Transform& t, Vector3 v) { t.Translate(v); }>("Translate")
        .Method<&Transform::Rotate>("Rotate")
        .Method<[](Transform& t, Vector3 e) { t.Rotate(e); }>("Rotate")
        .Method<&Transform::RotateAround>("RotateAround")
        .Method<&Transform::LookAt>("LookAt")
        .Method<[](Transform& t, Vector3 p) { t.LookAt(p); }>("LookAt")
        .Method<[](Transform& t, Transform* target) { t.LookAt(target->position()); }>("LookAt")
        .Method<&Transform::SetPositionAndRotation>("SetPositionAndRotation");

    struct SceneManagerTag {};
    // Each lambda asks for the instance when the member is used and captures nothing, as a lambda
    // given as a template argument must. activeScene has no setter and is changed through
    // SetActiveScene. LoadScene returns nothing to the script, unlike CreateScene.
    types.Class<SceneManagerTag>("Tessel.SceneManager")
        .StaticProperty<[] { return SceneManager::Instance().activeScene(); }>("activeScene")
        .StaticProperty<[] { return SceneManager::Instance().sceneCount(); }>("sceneCount")
        .Function<[](Scene* s) { return SceneManager::Instance().SetActiveScene(s); }>("SetActiveScene")
        .Function<[](const std::string& n) { return SceneManager::Instance().GetSceneByName(n); }>("GetSceneByName")
        .Function<[](const std::string& n) { SceneManager::Instance().LoadScene(n); }>("LoadScene")
        .Function<[](const std::string& n, LoadSceneMode m) { SceneManager::Instance().LoadScene(n, m); }>("LoadScene")
        .Function<[](const std::string& n) { return SceneManager::Instance().CreateScene(n); }>("CreateScene");

    struct ClockTag {};
    // fixedDeltaTime, timeScale and targetFrameRate have setters. The others can only be read,
    // among them time, which the frame loop hands to the delayed calls as the current time.
    types.Class<ClockTag>("Tessel.Clock")
        .StaticProperty<[] { return Clock::Instance().time(); }>("time")
        .StaticProperty<[] { return Clock::Instance().unscaledTime(); }>("unscaledTime")
        .StaticProperty<[] { return Clock::Instance().deltaTime(); }>("deltaTime")
        .StaticProperty<[] { return Clock::Instance().unscaledDeltaTime(); }>("unscaledDeltaTime")
        .StaticProperty<[] { return Clock::Instance().fixedDeltaTime(); },
                        [](float s) { Clock::Instance().set_fixedDeltaTime(s); }>("fixedDeltaTime")
        .StaticProperty<[] { return Clock::Instance().timeScale(); },
                        [](float s) { Clock::Instance().set_timeScale(s); }>("timeScale")
        .StaticProperty<[] { return Clock::Instance().realtimeSinceStartup(); }>("realtimeSinceStartup")
        .StaticProperty<[] { return Clock::Instance().frameCount(); }>("frameCount")
        .StaticProperty<[] { return Clock::Instance().targetFrameRate(); },
                        [](std::int32_t r) { Clock::Instance().set_targetFrameRate(r); }>("targetFrameRate");

    struct RandomTag {};
    // The two Range entries treat the upper end differently. For integers it is left out: Range(0,
    // 3) gives 0, 1 or 2, and Range(5, 5) gives 5, the lower end of an empty range. For floats it
    // belongs to the range. Scripts share the generator with C++ callers, so InitState restarts
    // the sequence for both; the same seed followed by the same calls gives the same numbers.
    types.Class<RandomTag>("Tessel.Random")
        .Function<[](std::uint32_t seed) { Random::Instance().InitState(seed); }>("InitState")
        .StaticProperty<[] { return Random::Instance().value(); }>("value")
        .Function<[](std::int32_t a, std::int32_t b) { return Random::Instance().Range(a, b); }>("Range")
        .Function<[](float a, float b) { return Random::Instance().Range(a, b); }>("Range");

    struct ConsoleTag {};
    // Three of the five log kinds are offered here; Exception is the one the frame loop uses for
    // errors thrown by callbacks. Listeners run before the script's call returns.
    types.Class<ConsoleTag>("Tessel.Console")
        .Function<[](const std::string& m) { Console::Instance().Log(LogKind::Log, m); }>("Log")
        .Function<[](const std::string& m) { Console::Instance().Log(LogKind::Warning, m); }>("LogWarning")
        .Function<[](const std::string& m) { Console::Instance().Log(LogKind::Error, m); }>("LogError");
}

}  // namespace

void RegisterSceneTypes(TypeRegistry& types) {
    // The scene classes described next have members in terms of these types, such as position and
    // Translate on Transform.
    DescribeMaths(types);
    DescribeScene(types);
}

}  // namespace Tessel
