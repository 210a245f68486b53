/*
 * Implements the state and life cycle shared by the character views. SetInfo borrows a root object
 * from the pooled loader, ReadyToWork stores an order, and the virtual _Done and _Combine lead to
 * the callback; Del hands the objects back and returns the view to its manager. Most setters write
 * to the scene through Root, which raises once the root is gone, and cache the value for the
 * getters. The counter _orders lets an assembly notice that its callback has deleted the view or
 * given it new work.
 */
#include "game/sc/SCV.h"

#include <cmath>
#include <limits>

#include "engine/foundation/Error.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/nick/BaseNickPad.h"
#include "game/nick/NickMgr.h"
#include "game/sc/OB.h"
#include "game/sc/SCVMgr.h"
#include "luahost/StrForNH.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/duck/DuckUtils.h"

namespace MMO::SC {

using Tessel::Object;
using Tessel::SceneObject;
using Tessel::Transform;
using Tessel::Vector3;
using Vesk::VeskEngine::Game::DuckLoadMgr;
using Vesk::VeskEngine::Game::DuckUtils;

namespace {

DuckLoadMgr& Loader() {
    // The instance pointer can outlast the loader's destruction, so both conditions are tested.
    const auto& loader = DuckLoadMgr::Instance();
    if (!loader || loader->destroyed()) throw Tessel::Error("a character view needs the pooled loader");
    return *loader;
}

}  // namespace

void SCV::CheckResId(std::int32_t id) {
    if (id < 0) throw Tessel::ArgumentError("a resource id is not negative, and " + std::to_string(id) + " is");
    if (id > 0) Vesk::VeskEngine::Utils::StrForNH::GetStr(id);  // raises for an id never handed out
}

// Looks the transform up again only when the cached reference is empty; the cache is mutable so
// that const readers can refresh it.
Transform* SCV::rootTr() const {
    if (Transform* tr = _rootTr.Get()) return tr;
    // The root has gone, or its transform was replaced (by a rectangle, say).
    if (!_gameObject) return nullptr;
    _rootTr = _gameObject->transform();
    return _rootTr.Get();
}

Transform& SCV::Root() const {
    Transform* tr = rootTr();
    if (!tr) throw Tessel::Error("the character view has been deleted");
    return *tr;
}

std::shared_ptr<SCV> SCV::SetInfo() {
    auto& loader = Loader();
    // Del clears _gameObject, so a view from the pool takes a new root here, while a live one
    // keeps its own.
    if (!_gameObject) {
        SceneObject* root = loader.GetEmptyGo();
        const auto& mgr = SCVMgr::Instance();
        root->transform()->SetParent(mgr ? mgr->scvPool() : nullptr, false);
        _gameObject = root;
        _rootTr = root->transform();
    }
    // A view set up again while live keeps its head object but not its capsule: BindCollider makes
    // a new one, and a second capsule would be picked twice.
    if (_collider) Object::DestroyImmediate(_collider.Get());
    _collider = nullptr;
    _height = 2;
    _radius = 1;
    // These setters go through Root and write to the transform, so they can run only after the
    // root has been taken.
    set_layer(0);
    set_pos({0, 0, 0});
    set_dir({0, 0, -1});
    _visible = 1;
    _vis = true;
    // Must follow the reset of _visible, because ApplyScale multiplies the two: 1 * 1 restores
    // full size even after a hidden life.
    set_scale(1);
    forceLoad = false;
    _crash = false;
    TakePlateManager();
    return shared_from_this();
}

// Measures from the root's actual position, not the cached one. A dead or null target counts as
// the world origin, so a root at (3, 0, 4) gives 5.
float SCV::GetLen(Transform* tr) {
    if (forceLoad) return 0;
    // A view whose root has gone (its manager was destroyed under it) is never in range.
    if (!_gameObject) return std::numeric_limits<float>::max();
    const Vector3 from = _gameObject->transform()->position();
    const Vector3 to = Object::IsAlive(tr) ? tr->position() : Vector3{0, 0, 0};
    return (from - to).magnitude();
}

void SCV::OK() {
    _OK();
}

void SCV::Crash(const std::string& /*log*/) {
    _crash = true;
}

void SCV::set_dir(Vector3 value) {
    // Returns before Root, so a zero vector is ignored even on a deleted view.
    if (value.sqrMagnitude() == 0) return;
    Transform& root = Root();
    root.set_forward(value);
    // Direction and angle are read back from the transform to keep them in step: (0, 0, -1) gives
    // an angle of 180.
    _dir = root.forward().normalized();
    _angle = root.eulerAngles().y;
}

void SCV::set_angle(float value) {
    Transform& root = Root();
    _angle = value;
    // Only the turn about the vertical axis survives; any pitch set through set_dir is lost.
    root.set_eulerAngles({0, value, 0});
    _dir = root.forward();
}

void SCV::set_height(float value) {
    Root();
    SetHeight(value);
}

// Leaves out the Root check so that _Dispose can use it without a root. The head sits at the top
// and the capsule hangs below it: for height 2 the head is at y = 2 and the capsule's centre at y
// = 1, in the root's space.
void SCV::SetHeight(float value) {
    _height = value;
    if (!_headGo) return;
    _headGo->transform()->set_localPosition({0, value, 0});
    if (_collider) {
        _collider->set_height(value);
        _collider->set_center({0, -value / 2, 0});
    }
}

void SCV::set_radius(float value) {
    Root();
    SetRadius(value);
}

void SCV::SetRadius(float value) {
    _radius = value;
    if (_collider) _collider->set_radius(value);
}

void SCV::set_layer(std::int32_t value) {
    Transform& root = Root();
    DuckUtils::ApplyLayer(&root, value);
    // Kept because _Combine applies it again after the parts have been attached.
    _layer = value;
}

void SCV::set_pos(Vector3 value) {
    Root().set_position(value);
    _pos = value;
}

void SCV::ApplyScale() {
    Root().set_localScale(Vector3{1, 1, 1} * (_visible * _scale));
}

void SCV::set_visible(bool value) {
    Root();
    _vis = value;
    // A hidden view shrinks to a hundredth instead of being switched off: with scale 2 the root
    // gets 0.02. _scale is untouched, so radius() and height() still report the full size.
    _visible = value ? 1 : 0.01f;
    ApplyScale();
    if (_myPad) _myPad->set_visible(value);
}

void SCV::set_scale(float value) {
    Root();
    _scale = value;
    ApplyScale();
}

std::string SCV::name() const {
    return Root().sceneObject()->name();
}

void SCV::set_name(const std::string& value) {
    Root().sceneObject()->set_name(value);
}

SceneObject* SCV::gameObject() const {
    return _gameObject.Get();
}

SceneObject* SCV::headGo() const {
    return _headGo.Get();
}

Transform* SCV::headTr() const {
    if (Transform* tr = _headTr.Get()) return tr;
    if (!_headGo) return nullptr;
    _headTr = _headGo->transform();
    return _headTr.Get();
}

void SCV::set_myPad(std::shared_ptr<NickUI::BaseNickPad> pad) {
    Root();
    _myPad = std::move(pad);
    // A plate bound to a hidden view must start hidden, since set_visible informs only the plate
    // bound at that time.
    if (_myPad) _myPad->set_visible(_vis);
}

void SCV::BindCollider(std::int32_t uid) {
    Transform& root = Root();
    // A repeated call skips the construction and only renames the object. The head may exist
    // without a capsule after SetInfo on a live view, hence the separate test inside.
    if (!_collider) {
        if (!_headGo) {
            SceneObject* head = Loader().GetEmptyGo();
            head->transform()->SetParent(&root, false);
            _headGo = head;
            _headTr = head->transform();
        }
        Transform* head = _headGo->transform();
        head->set_localPosition({0, _height, 0});
        head->set_localRotation(Tessel::Quaternion::identity());
        head->set_localScale({1, 1, 1});
        auto* collider = _headGo->AddComponent<Tessel::CapsuleCollider>();
        collider->set_radius(_radius);
        collider->set_height(_height);
        collider->set_center({0, -_height / 2, 0});
        _collider = collider;
    }
    _collider->sceneObject()->set_name(std::to_string(uid));
}

Transform* SCV::GetMount(const std::string& name) const {
    Transform& root = Root();
    if (root.sceneObject()->name() == name) return &root;
    return DuckUtils::FindTr(&root, name);
}

void SCV::ReadyToWork(const std::shared_ptr<OB>& ob) {
    if (!ob) throw Tessel::ArgumentError("a view needs a load order");
    Root();
    // Marks earlier work as replaced; a _Combine still waiting in its callback sees the change.
    ++_orders;
    _callback = ob->callback;
    _s_height = ob->height;
    _s_radius = ob->radius;
    // Everything needed has been copied by now, because the pool may hand the order out again and
    // SetInfo would clear it.
    if (const auto& mgr = SCVMgr::Instance()) mgr->RecycleOB(ob);
    // Virtual: a plain view assembles at once, while a subclass can hold back until its parts have
    // reported.
    _Done();
}

void SCV::_OK() {
    _Done();
}

void SCV::_Done() {
    _Combine();
}

void SCV::_Combine() {
    if (Transform* root = rootTr()) DuckUtils::ApplyLayer(root, _layer);
    // The failure belongs to this assembly: a new order sent from the callback starts clean.
    const bool crashed = _crash;
    _crash = false;
    // If this is 4 and the callback sends a new order, _orders becomes 5 and the _Dispose below is
    // skipped, sparing the new order's work.
    const std::uint64_t order = _orders;
    if (_callback) {
        Callback callback = std::move(_callback);
        // Cleared before the call, so that a callback stored by a new order during it is not wiped
        // afterwards.
        _callback = nullptr;
        callback();
    }
    // The callback may have deleted the view or sent it a new order, which owns the view now.
    if (crashed && order == _orders) _Dispose();
}

void SCV::_Dispose() {
    SetHeight(2);
    SetRadius(1);
    _callback = nullptr;
}

void SCV::Del() {
    // Counts as a change of order, so an assembly whose callback deletes the view does not go on
    // to empty it.
    ++_orders;
    _callback = nullptr;
    // The capsule goes before the head object is recycled; otherwise the next borrower of that
    // object would inherit it.
    if (_collider) Object::DestroyImmediate(_collider.Get());
    _collider = nullptr;
    if (_headGo) {
        if (const auto& loader = DuckLoadMgr::Instance())
            loader->RecycleEmptyGo(_headGo.Get());
        else
            Object::DestroyImmediate(_headGo.Get());
    }
    _headGo = nullptr;
    _headTr = nullptr;
    // A repeated Del stops here, which keeps the view from entering the pool twice.
    if (!_gameObject) return;
    SceneObject* root = _gameObject.Get();
    // Cleared before the root is handed back, so Root already raises if anything calls the view
    // during the recycling.
    _gameObject = nullptr;
    _rootTr = nullptr;
    if (const auto& loader = DuckLoadMgr::Instance())
        loader->RecycleEmptyGo(root);
    else
        Object::DestroyImmediate(root);
    // Comes last, when the view holds no scene objects and can be handed out again.
    if (const auto& mgr = SCVMgr::Instance()) mgr->RecycleSCV(shared_from_this());
}

void SCV::ForgetPad(const NickUI::BaseNickPad& pad) {
    if (_myPad.get() == &pad) _myPad = nullptr;
}

void SCV::Dispose() {
    Root();
    _Dispose();
}

void SCV::TakePlateManager() {
    instance = NickUI::NickMgr::Instance();
}

std::pair<Tessel::Camera*, Tessel::Camera*> SCV::PlateCameras() const {
    const auto nicks = instance.lock();
    // Only a weak reference is held, so the manager may have gone; the plate is then updated with
    // null cameras.
    if (!nicks) return {nullptr, nullptr};
    return {nicks->main(), nicks->ui()};
}

void SCV::Update(float deltaTime) {
    Root();
    if (!_myPad) return;
    const auto [main, ui] = PlateCameras();
    _myPad->Update(deltaTime, main, ui);
}

void DescribeSCV(Tessel::TypeRegistry& types) {
    // gameObject and headGo are registered with a getter alone, so scripts can read but not
    // replace them.
    types.Class<SCV>("MMO.SC.SCV")
        .Method<&SCV::SetInfo>("SetInfo")
        .Method<&SCV::BindCollider>("BindCollider")
        .Method<&SCV::GetLen>("GetLen")
        .Method<&SCV::OK>("OK")
        .Method<&SCV::Crash>("Crash")
        .Method<&SCV::ReadyToWork>("ReadyToWork")
        .Method<&SCV::Dispose>("Dispose")
        .Method<&SCV::Del>("Del")
        .Method<&SCV::GetMount>("GetMount")
        .Method<&SCV::Update>("Update")
        .Method<&SCV::GetSCVType>("GetSCVType")
        .Property<&SCV::gameObject>("gameObject")
        .Property<&SCV::headGo>("headGo")
        .Property<&SCV::myPad, &SCV::set_myPad>("myPad")
        .Property<&SCV::radius, &SCV::set_radius>("radius")
        .Property<&SCV::height, &SCV::set_height>("height")
        .Property<&SCV::layer, &SCV::set_layer>("layer")
        .Property<&SCV::pos, &SCV::set_pos>("pos")
        .Property<&SCV::dir, &SCV::set_dir>("dir")
        .Property<&SCV::angle, &SCV::set_angle>("angle")
        .Property<&SCV::visible, &SCV::set_visible>("visible")
        .Property<&SCV::scale, &SCV::set_scale>("scale")
        .Property<&SCV::name, &SCV::set_name>("name")
        .Field<&SCV::forceLoad>("forceLoad");
}

}  // namespace MMO::SC
