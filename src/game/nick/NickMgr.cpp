/*
 * Keeps floating combat numbers and name plates in pools, so that a fight reuses its scene
 * objects, and maps world points into the interface layer. FlyNum takes a number, lists it as
 * flying, builds its images and launches it; Update steps that list, and a finished number's Del
 * brings its images, its root and then itself back here. Plates are listed by BindHeadPad and
 * taken back by RecycleNickPad, which ignores one that is not listed. Sprites have to be
 * registered with InitSprite before a number can use them. The mapping helpers near the end share
 * two static caches, keyed on the state of the cameras and of the layer.
 */
#include "game/nick/NickMgr.h"

#include <algorithm>

#include <stdexcept>
#include <string>

#include "base/LayerType.h"
#include "base/VLogger.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/nick/BaseNickPad.h"
#include "game/nick/NickDefine.h"
#include "game/nick/NickOne.h"
#include "game/sc/SCV.h"
#include "ui/sprite/USpriteMgr.h"
#include "world/camera/GameCameraManager.h"
#include "world/duck/DuckLoadMgr.h"

namespace MMO::NickUI {

using Tessel::SceneObject;
using Tessel::Transform;
using Tessel::Vector3;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::DuckLoadMgr;
using Vesk::VeskEngine::Game::GameCameraManager;
using Vesk::VeskEngine::Game::LayerType;
using Vesk::VeskEngine::UI::USpriteMgr;

namespace {

// Falls back to a plain new object when the loader is absent or already destroyed, so callers get
// an object in either case.
SceneObject* EmptyGo() {
    if (const auto& loader = DuckLoadMgr::Instance(); loader && !loader->destroyed()) return loader->GetEmptyGo();
    return SceneObject::Create();
}

SceneObject* RectObject() {
    SceneObject* go = EmptyGo();
    // The loader's object may come with a plain transform or a rect one; the component is added
    // just in the first case.
    if (!dynamic_cast<Tessel::RectTransform*>(go->transform())) go->AddComponent<Tessel::RectTransform>();
    return go;
}

/// The child of that name, or a new rect object of that name made the first child.
SceneObject* LayerChild(SceneObject& parent, const char* name) {
    if (Transform* found = parent.transform()->Find(name)) return found->sceneObject();
    SceneObject* go = SceneObject::Create(name);
    go->AddComponent<Tessel::RectTransform>();
    go->transform()->SetParent(parent.transform(), false);
    // Going first puts a new layer before its siblings. When the constructor makes both layers,
    // HeadPadLayer is made second and so ends up ahead of FightFlyPad.
    go->transform()->SetAsFirstSibling();
    return go;
}

// Has to run before a type is cast to std::size_t for an index: -1 would turn into a huge index
// into a two-element array.
void CheckType(std::int32_t type) {
    if (type < 0 || type >= NickDefine::resNum)
        throw std::out_of_range("NickMgr: plate type " + std::to_string(type) + " is not 0 or 1");
}

}  // namespace

void NickMgr::Init() {
    _instance = std::make_shared<NickMgr>();
}

// A missing layer is logged, not raised: the manager then exists with null references, which
// Require, Update and Destroy test for. Children are looked up by name before being made, so a
// manager made after another was destroyed picks up the layers that one left and builds a new
// "_Nick_".
NickMgr::NickMgr() {
    SceneObject* layer = SceneObject::Find("URoot/Canvas/NickLayer");
    if (!layer) {
        VLogger::Error("NickLayer 找不到");
        return;
    }
    _nickLayer = layer;
    _numLayer = LayerChild(*layer, "FightFlyPad");
    _numLayer->set_layer(LayerType::Layer_Ignore_Raycast_L);
    _headLayer = LayerChild(*layer, "HeadPadLayer");
    _headLayer->set_layer(LayerType::Layer_Ignore_Raycast_L);
    if (Transform* pool = layer->transform()->Find("_Nick_")) {
        _cachePool = pool->sceneObject();
    } else {
        SceneObject* go = SceneObject::Create("_Nick_");
        go->AddComponent<Tessel::RectTransform>();
        go->AddComponent<Tessel::Canvas>();
        go->transform()->SetParent(layer->transform(), false);
        SetLocal(*go->transform(), {-1000, -1000, -1000});
        go->transform()->set_localScale({1, 1, 1});
        _cachePool = go;
    }
    _cachePool->set_layer(LayerType::Layer_NoCamera_L);
    // Without a camera manager both cameras stay null, which CamerasEnabled reads as disabled;
    // set_main and set_ui can supply them later.
    if (GameCameraManager* cameras = GameCameraManager::Instance()) {
        _main = cameras->GetMainCamera();
        _ui = cameras->GetUICamera();
    }
}

// The layer is tested first, so a manager that never found its layer reports that and not a
// destruction. The pool is tested beside the flag because it may also be gone without Destroy
// having run.
void NickMgr::Require() const {
    if (!_nickLayer) throw std::runtime_error("NickMgr: there is no layer \"URoot/Canvas/NickLayer\"");
    if (_destroyed || !_cachePool) throw std::runtime_error("NickMgr: the manager has been destroyed");
}

void NickMgr::Park(SceneObject& go, Transform* pool) {
    // Parenting with false keeps the local values and not the world pose; the position is then
    // zeroed. Scale and rotation stay as they were, so whoever takes the object out again has to
    // reset them, as NickOne does.
    go.transform()->SetParent(pool, false);
    SetLocal(*go.transform(), {0, 0, 0});
}

// The first image made for an id becomes its model, the one later images are copied from. It is
// parked in the pool at once and counted in _spriteCount, which covers pooled images, models
// included, but not those handed out.
void NickMgr::InitSprite(std::int32_t id, const std::string& atlas, const std::string& icon) {
    Require();
    if (_spritePool.contains(id)) return;
    auto& images = _spritePool[id];
    SceneObject* go = RectObject();
    Park(*go, _cachePool->transform());
    auto* image = go->AddComponent<Tessel::Image>();
    image->raycastTarget = false;
    images.model = go;
    ++_spriteCount;
    // The callback may run after the image has been destroyed, so it holds a Ref it can test and
    // not the bare pointer. It gives the rectangle the sprite's own size, which NickOne::TakeImage
    // reads later to lay out a row.
    Tessel::Ref<Tessel::Image> held(image);
    USpriteMgr::Instance()->SetImageSprite(
        atlas, icon, *image, NickDefine::prepareAtlas, NickDefine::prepareName, USpriteMgr::Action::FromLambda([held] {
            if (!held || !held->sprite()) return;
            const Tessel::Rect r = held->sprite()->rect();
            if (auto* rect = dynamic_cast<Tessel::RectTransform*>(held->sceneObject()->transform()))
                rect->set_sizeDelta({r.width, r.height});
        }));
}

// Hands out the oldest spare, or a copy of the model when there is no spare. With just a model the
// count is 1 and stays 1 while a copy is out; giving the copy back makes it 2, and the next call
// takes that spare and brings it to 1 again.
Tessel::SceneObject* NickMgr::GetImage(std::int32_t id) {
    Require();
    const auto found = _spritePool.find(id);
    if (found == _spritePool.end())
        throw std::out_of_range("NickMgr: sprite id " + std::to_string(id) + " is not registered");
    auto& [model, spares] = found->second;
    // An image destroyed from outside is dropped; a spare takes the place of a lost model.
    while (!spares.empty() && !spares.front()) {
        spares.take();
        --_spriteCount;
    }
    if (!model) {
        if (spares.empty())
            throw std::runtime_error("NickMgr: the images of sprite id " + std::to_string(id) + " are gone");
        // The spare changes role and stays pooled, but the lost model was counted as well, so the
        // total falls by one.
        model = spares.take();
        --_spriteCount;
    }
    // A copy was not in the pool before, so the count does not move here.
    if (spares.empty()) return SceneObject::Instantiate(model.Get());
    --_spriteCount;
    return spares.take().Get();
}

namespace {

/// Whether a pool of objects already holds this one.
bool Holds(const SpareQueue<Tessel::Ref<SceneObject>>& pool, const SceneObject& go) {
    return pool.any([&go](const Tessel::Ref<SceneObject>& pooled) { return pooled.Get() == &go; });
}

}  // namespace

// The id must be the one the image was taken under: it picks the pool, and the image's own sprite
// is not compared with it.
void NickMgr::RecycleImage(std::int32_t id, SceneObject& go) {
    Require();
    const auto found = _spritePool.find(id);
    if (found == _spritePool.end())
        throw std::out_of_range("NickMgr: sprite id " + std::to_string(id) + " is not registered");
    auto& [model, spares] = found->second;
    // Compared by address. A second entry for the same object would let two numbers hold one
    // image; the model is refused too, since it is already pooled.
    if (model.Get() == &go || Holds(spares, go)) return;  // given back twice: handed out once
    ++_spriteCount;
    Park(go, _cachePool->transform());
    spares.push(&go);
}

// Counts what is pooled under the id, so images currently shown by numbers are left out.
std::int32_t NickMgr::SpriteCountOf(std::int32_t id) const {
    const auto found = _spritePool.find(id);
    if (found == _spritePool.end()) return 0;
    return static_cast<std::int32_t>(found->second.spares.size()) + (found->second.model ? 1 : 0);
}

// References whose object was destroyed elsewhere are discarded on the way to a usable one. A
// reused object is still parented to the pool, so the caller has to reparent it.
Tessel::SceneObject* NickMgr::GetRect() {
    Require();
    while (!_rectList.empty()) {
        Tessel::Ref<SceneObject> go = _rectList.take();
        if (go) return go.Get();
    }
    return RectObject();
}

void NickMgr::RecycleRect(SceneObject& go) {
    Require();
    // Kept out twice for the same reason as images: one root must not end up under two numbers.
    if (Holds(_rectList, go)) return;
    _rectList.push(&go);
    Park(go, _cachePool->transform());
}

// A camera that was not set, or no longer exists, counts as disabled. Update relies on this test
// before it dereferences both.
bool NickMgr::CamerasEnabled() const {
    return _main && _ui && _main->enabled() && _ui->enabled();
}

void NickMgr::FlyNum(std::int64_t value, std::int32_t preIndex, const std::vector<std::int32_t>& super, bool flag,
                     Vector3 from, Vector3 dir, float angle, float rate, std::int32_t level, float scale) {
    Require();
    if (!CamerasEnabled()) return;
    // Checked before anything is taken, so that a bad request leaves the pools as they were.
    NickDefine::StepOf(level);
    for (std::int32_t id : super)
        if (!_spritePool.contains(id))
            throw std::out_of_range("NickMgr.FlyNum: sprite id " + std::to_string(id) + " is not registered");
    // Digits come out lowest first, and each one adds to preIndex to give a sprite id: 205 with
    // preIndex 100 needs ids 105, 100 and 102.
    NickOne::Digits(value, flag, _digits);
    for (std::int32_t d : _digits)
        if (!_spritePool.contains(preIndex + d))
            throw std::out_of_range("NickMgr.FlyNum: digit sprite id " + std::to_string(preIndex + d) +
                                    " is not registered");

    auto one = GetNickOne();
    // Listed before it is built. Should GetNum raise, the number has no script yet, so the next
    // Update that runs treats it as finished and its Del gives back the root and the images taken
    // so far.
    _updateOneList.push_back(one);
    one->GetNum(value, preIndex, super, flag);
    auto& random = Tessel::Random::Instance();
    // The launch direction is turned about the forward axis by a random angle from -angle to
    // angle, which fans out numbers that start at the same point.
    const Vector3 turned = Tessel::Quaternion::AngleAxis(random.Range(-angle, angle), Vector3::forward()) * dir;
    const float r = random.Range(-rate, rate);
    // The clamp caps the factor at 1, so the random rate can slow a number but not speed it up: r
    // = -0.2 gives 0.8, while r = 0.2 still gives 1.
    Vector3 velocity = turned * Tessel::Mathf::Clamp01(1 + r);
    // A mostly sideways launch is doubled in both components: (3, 1) becomes (6, 2), while (1, 3)
    // is left alone.
    if (std::abs(velocity.y) < std::abs(velocity.x)) velocity *= 2;
    one->Fly(from, velocity, level, scale);
}

// A number leaves here live, with a root under the number layer, but not in the flying list;
// FlyNum adds it there.
std::shared_ptr<NickOne> NickMgr::GetNickOne() {
    Require();
    std::shared_ptr<NickOne> one;
    while (!one && !_nickList.empty()) {
        one = _nickList.take();
        if (one->live()) one = nullptr;  // a script set it up again: it is in use
    }
    // Made with make_shared because SetInfo returns shared_from_this, which needs an owning shared
    // pointer.
    if (!one) one = std::make_shared<NickOne>();
    return one->SetInfo(*_numLayer->transform());
}

void NickMgr::RecycleNickOne(const std::shared_ptr<NickOne>& one) {
    Require();
    if (!one) return;
    // Del clears the live flag before it calls back into this method, so the second pass skips
    // this line and reaches the pool below; the recursion is one level deep.
    if (one->live()) return one->Del();  // Del gives back what it holds, then the number itself
    if (!_nickList.any([&one](const auto& spare) { return spare == one; })) _nickList.push(one);
}

// Called by NickOne::Release, so that a number deleted or set up again in mid-flight is no longer
// stepped. Update and ClearOne have already unlisted theirs, and then nothing is found.
void NickMgr::Land(const NickOne& one) {
    const auto flying =
        std::find_if(_updateOneList.begin(), _updateOneList.end(), [&one](const auto& in) { return in.get() == &one; });
    if (flying != _updateOneList.end()) _updateOneList.erase(flying);
}

std::shared_ptr<BaseNickPad> NickMgr::BindHeadPad(const std::shared_ptr<SC::SCV>& scv, std::int32_t type) {
    Require();
    CheckType(type);
    if (!scv) throw std::invalid_argument("NickMgr.BindHeadPad: no view");
    // Checked before a plate is taken, so that the pools stay as they were.
    if (!scv->gameObject()) throw std::invalid_argument("NickMgr.BindHeadPad: the character view has been deleted");
    auto pad = GetNickPad(type);
    // Listed before it is bound, because RecycleNickPad takes back listed plates alone: a plate
    // whose binding fails can still be returned, and Clear reaches it.
    _updatePadList.push_back(pad);
    pad->BindSCV(scv);
    return pad;
}

// Reuses the oldest spare of the type or asks the type's factory for a plate. The result is not in
// _updatePadList, so RecycleNickPad does nothing with it unless it came through BindHeadPad.
std::shared_ptr<BaseNickPad> NickMgr::GetNickPad(std::int32_t type) {
    Require();
    CheckType(type);
    auto& spare = _padList[static_cast<std::size_t>(type)];
    std::shared_ptr<BaseNickPad> pad;
    if (!spare.empty()) {
        pad = spare.take();
    } else {
        const auto& gen = NickDefine::genAction[static_cast<std::size_t>(type)];
        if (!gen) throw std::runtime_error("NickMgr: plate type " + std::to_string(type) + " has no factory");
        pad = gen(type);
        if (!pad)
            throw std::runtime_error("NickMgr: the factory of plate type " + std::to_string(type) + " made nothing");
    }
    return pad->SetInfo(_headLayer->transform());
}

void NickMgr::RecycleNickPad(const std::shared_ptr<BaseNickPad>& one, SceneObject& root, std::int32_t type) {
    Require();
    CheckType(type);
    // A plate goes back only to the pool of its own type: another pool would hand it out as the wrong kind.
    if (one && one->type() != type)
        throw std::invalid_argument("NickMgr.RecycleNickPad: the plate is of type " + std::to_string(one->type()) +
                                    ", not " + std::to_string(type));
    // Being listed is also the guard against a double return: the first call removes the entry, so
    // a second finds none and the plate is not pooled twice.
    const auto found = std::find(_updatePadList.begin(), _updatePadList.end(), one);
    if (found == _updatePadList.end()) return;
    _updatePadList.erase(found);
    Park(root, _cachePool->transform());
    _padList[static_cast<std::size_t>(type)].push(one);
}

std::int32_t NickMgr::padCount(std::int32_t type) const {
    CheckType(type);
    return static_cast<std::int32_t>(_padList[static_cast<std::size_t>(type)].size());
}

// While a camera is disabled the frame's time is dropped, so numbers freeze and later go on from
// where they stopped.
void NickMgr::Update(float deltaTime) {
    if (!_nickLayer || _destroyed || !CamerasEnabled()) return;
    // Walks backwards, so that erasing entry i shifts just those already stepped this frame.
    for (std::size_t i = _updateOneList.size(); i-- > 0;) {
        if (i >= _updateOneList.size()) continue;  // a number's end gave back others
        // Holds its own share of the number, which has to outlive the erase below for Del to run
        // on it.
        std::shared_ptr<NickOne> one = _updateOneList[i];
        if (!one->Update(deltaTime, *_main, *_ui)) continue;
        // Erased before Del, so the Land call inside Del finds nothing and cannot shift the list a
        // second time.
        _updateOneList.erase(_updateOneList.begin() + static_cast<std::ptrdiff_t>(i));
        one->Del();
    }
}

// Each number is unlisted before its Del, so the loop ends even when Del returns early for one
// that is no longer live.
void NickMgr::ClearOne() {
    Require();
    while (!_updateOneList.empty()) {
        std::shared_ptr<NickOne> one = std::move(_updateOneList.back());
        _updateOneList.pop_back();
        one->Del();
    }
}

void NickMgr::Clear() {
    ClearOne();
    // Backwards and with a fresh bounds check each turn, since a plate's Del may remove its own
    // entry, or others, from this list.
    for (std::size_t i = _updatePadList.size(); i-- > 0;) {
        if (i >= _updatePadList.size()) continue;
        std::shared_ptr<BaseNickPad> pad = _updatePadList[i];
        pad->Del();
        // A plate that did not give itself back still leaves the list.
        if (i < _updatePadList.size() && _updatePadList[i] == pad)
            _updatePadList.erase(_updatePadList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Covers entries appended behind the index while a Del was running.
    _updatePadList.clear();
}

// Does nothing for a manager without its layer, or when called again. Clear has to come first: it
// goes through Require, which needs the pool and an unset flag, and it fills the pools that the
// next steps empty.
void NickMgr::Destroy() {
    if (!_nickLayer || _destroyed || !_cachePool) return;
    Clear();
    // Numbers given back hold no scene objects, as their roots and images went to the other pools,
    // so dropping the references is enough.
    _nickList.clear();
    for (auto& spare : _padList) {
        while (!spare.empty()) spare.take()->Destroy();
    }
    while (!_rectList.empty())
        if (Tessel::Ref<SceneObject> go = _rectList.take()) Tessel::Object::DestroyImmediate(go.Get());
    // Drops references alone; the parked images are children of _cachePool and go with it below.
    _spritePool.clear();
    _spriteCount = 0;
    Tessel::Object::DestroyImmediate(_cachePool.Get());
    _cachePool = nullptr;
    // Set last, so that calls back into the manager during the teardown above still pass the flag
    // test in Require.
    _destroyed = true;
}

// The mapping cache compares the camera's address as well as its values, so a swapped camera gets
// new matrices at the next mapping.
void NickMgr::set_main(Tessel::Camera& camera) {
    Require();
    _main = &camera;
}

void NickMgr::set_ui(Tessel::Camera& camera) {
    Require();
    _ui = &camera;
}

namespace {

// Exact on purpose of the caches below: with a tolerance, a slowly drifting camera could keep
// using old matrices.
bool Same(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

/// What a camera's mapping is made of: where it stands, how it projects and onto which pixels.
struct CameraShape {
    // Used for identity and not dereferenced. The null default matches no real camera, which makes
    // the first Map call fill the matrices.
    const Tessel::Camera* camera = nullptr;
    Vector3 position;
    Tessel::Quaternion rotation;
    float fieldOfView = 0, orthographicSize = 0, nearClipPlane = 0, farClipPlane = 0;
    bool orthographic = false;
    Tessel::Rect pixels;

    // The braces fill the fields in declaration order. A new value that affects the view or the
    // projection has to be added to the fields, here and in operator== together, or a change in it
    // would leave stale matrices.
    static CameraShape Of(const Tessel::Camera& camera) {
        const Transform* t = camera.transform();
        return {&camera,
                t->position(),
                t->rotation(),
                camera.fieldOfView,
                camera.orthographicSize,
                camera.nearClipPlane,
                camera.farClipPlane,
                camera.orthographic,
                camera.pixelRect()};
    }
    bool operator==(const CameraShape& o) const {
        const auto& q = rotation;
        const auto& p = pixels;
        return camera == o.camera && Same(position, o.position) && q.x == o.rotation.x && q.y == o.rotation.y &&
               q.z == o.rotation.z && q.w == o.rotation.w && fieldOfView == o.fieldOfView &&
               orthographicSize == o.orthographicSize && nearClipPlane == o.nearClipPlane &&
               farClipPlane == o.farClipPlane && orthographic == o.orthographic && p.x == o.pixels.x &&
               p.y == o.pixels.y && p.width == o.pixels.width && p.height == o.pixels.height;
    }
};

/// The matrices of the mapping from the world into the plate layer, made again only when one of the
/// two cameras has changed: a crowd's plates and numbers all map through the same two cameras in a
/// frame. The steps are those of the cameras' own projections, so the points come out the same.
struct LayerMapping {
    // The matrices below belong to these two shapes; each shape is replaced together with the
    // matrices made from it.
    CameraShape main, ui;
    Tessel::Matrix4x4 mainView, mainProjection, uiProjection, uiInverse;

    Vector3 Map(Vector3 world, const Tessel::Camera& mainCamera, const Tessel::Camera& uiCamera) {
        const CameraShape m = CameraShape::Of(mainCamera), u = CameraShape::Of(uiCamera);
        // The two cameras are checked apart, so a moving world camera does not cost the interface
        // camera's matrix inversion.
        if (!(m == main)) {
            main = m;
            mainView = mainCamera.worldToCameraMatrix();
            mainProjection = mainCamera.projectionMatrix();
        }
        if (!(u == ui)) {
            ui = u;
            uiProjection = uiCamera.projectionMatrix();
            uiInverse = (uiProjection * uiCamera.worldToCameraMatrix()).inverse();
        }
        // The world camera's screen point (WorldToScreenPoint)...
        const Vector3 view = mainView.MultiplyPoint3x4(world);
        // Divides by w, giving x and y from -1 to 1 across the view. The depth is taken from the
        // view point instead, negated because the camera looks down its negative z axis.
        const Vector3 ndc = mainProjection.MultiplyPoint(view);
        const Tessel::Rect& r = main.pixels;
        const Vector3 screen{r.x + (ndc.x + 1) * 0.5f * r.width, r.y + (ndc.y + 1) * 0.5f * r.height, -view.z};
        // ...taken back into the world by the interface camera (ScreenToWorldPoint).
        const Tessel::Rect& s = ui.pixels;
        // With both cameras on a 1000 by 500 rectangle at the origin, ndc (0.5, 0) becomes screen
        // (750, 250), viewport (0.75, 0.5) and then (0.5, 0) again. The steps change x and y when
        // the two pixel rectangles differ.
        const Vector3 viewport{(screen.x - s.x) / s.width, (screen.y - s.y) / s.height, screen.z};
        // Projects a point on the interface camera's axis at the wanted distance, to learn which
        // normalized depth that distance has.
        const Tessel::Vector4 clip = uiProjection * Tessel::Vector4(0, 0, -viewport.z, 1);
        // A perspective projection gives w = 0 at distance 0; the raw z is used then to avoid the
        // division.
        const float ndcZ = clip.w != 0 ? clip.z / clip.w : clip.z;
        return uiInverse.MultiplyPoint({viewport.x * 2 - 1, viewport.y * 2 - 1, ndcZ});
    }
};

/// The inverse of the last layer a plate or a number was placed in, kept while the layer stays.
struct LayerInverse {
    // One layer is remembered. Numbers stepped in a row share a parent, so they share one
    // inversion; going to another parent and back computes it again.
    const Transform* layer = nullptr;
    Tessel::Matrix4x4 placement, inverse;

    const Tessel::Matrix4x4& Of(const Transform& tr) {
        const Tessel::Matrix4x4& now = tr.localToWorldMatrix();
        // The address alone is not enough: the same layer may have been moved or scaled, which
        // shows in its matrix.
        if (layer != &tr || now.m != placement.m) {
            layer = &tr;
            placement = now;
            inverse = now.inverse();
        }
        return inverse;
    }
};

// One cache for the whole program, whichever manager is in use. It is changed without locking, so
// callers have to stay on one thread.
LayerMapping& Mapping() {
    static LayerMapping mapping;
    return mapping;
}

LayerInverse& Layers() {
    static LayerInverse layers;
    return layers;
}

}  // namespace

// The result is still a world-space point, seen by the interface camera where the main camera sees
// the original; PlaceFlat turns it into the layer's local space.
Vector3 NickMgr::MapToLayer(Vector3 world, Tessel::Camera& main, Tessel::Camera& ui) {
    return Mapping().Map(world, main, ui);
}

// Writes the position even when it is unchanged, unlike PlaceFlat.
void NickMgr::SetLocal(Transform& tr, Vector3 local) {
    tr.set_localPosition(local);
}

// Converts the world point with the parent's cached inverse matrix; an object without a parent
// takes the world values as local ones.
void NickMgr::PlaceFlat(Transform& tr, Vector3 world) {
    // One move, not two: every move of a plate's root tells each rectangle below it. A root that
    // stands where it is put is not moved at all, so that a still crowd's plates tell nothing.
    Vector3 local = tr.parent() ? Layers().Of(*tr.parent()).MultiplyPoint3x4(world) : world;
    // The mapped point carries the distance from the world camera, which would lift the object out
    // of its parent's plane: (12, 30, 85) becomes (12, 30, 0).
    local.z = 0;
    if (Same(local, tr.localPosition())) return;
    tr.set_localPosition(local);
}

// Scripts find members by these strings, so a C++ member can be renamed freely while its string
// stays. padCount and SpriteCountOf are methods and not properties because they take an argument.
// Land is left out, being the native hook of NickOne::Release.
void DescribeNickMgr(Tessel::TypeRegistry& types) {
    using M = NickMgr;
    types.Class<M>("MMO.NickUI.NickMgr")
        .Function<&M::Init>("Init")
        .StaticProperty<[] { return M::Instance(); }>("Instance")
        .Method<&M::InitSprite>("InitSprite")
        .Method<&M::GetImage>("GetImage")
        .Method<&M::RecycleImage>("RecycleImage")
        .Method<&M::GetRect>("GetRect")
        .Method<&M::RecycleRect>("RecycleRect")
        .Method<&M::FlyNum>("FlyNum")
        .Method<&M::GetNickOne>("GetNickOne", Tessel::Publish::No)
        .Method<&M::RecycleNickOne>("RecycleNickOne")
        .Method<&M::BindHeadPad>("BindHeadPad")
        .Method<&M::GetNickPad>("GetNickPad", Tessel::Publish::No)
        .Method<&M::RecycleNickPad>("RecycleNickPad")
        .Method<&M::Update>("Update")
        .Method<&M::ClearOne>("ClearOne")
        .Method<&M::Clear>("Clear")
        .Method<&M::Destroy>("Destroy")
        .Property<&M::main, &M::set_main>("main")
        .Property<&M::ui, &M::set_ui>("ui")
        .Property<&M::nickLayer>("nickLayer", Tessel::Publish::No)
        .Property<&M::numLayer>("numLayer", Tessel::Publish::No)
        .Property<&M::headLayer>("headLayer", Tessel::Publish::No)
        .Property<&M::cachePool>("cachePool", Tessel::Publish::No)
        .Property<&M::rectCount>("rectCount", Tessel::Publish::No)
        .Property<&M::nickCount>("nickCount", Tessel::Publish::No)
        .Method<&M::padCount>("padCount", Tessel::Publish::No)
        .Property<&M::spriteCount>("spriteCount", Tessel::Publish::No)
        .Method<&M::SpriteCountOf>("SpriteCountOf", Tessel::Publish::No)
        .Property<&M::flyingCount>("flyingCount", Tessel::Publish::No)
        .Property<&M::padInUseCount>("padInUseCount", Tessel::Publish::No);
}

}  // namespace MMO::NickUI
