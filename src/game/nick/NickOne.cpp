/*
 * Builds one floating number as a row of pooled images under a pooled root and moves it through a
 * script of timed phases. The calls go SetInfo for the root, GetNum for the images, Fly for the
 * script, then Update until it returns true, and Del to give everything back. Objects come from
 * NickMgr and return to it, each image under the sprite id it was taken with, so the id lists have
 * to stay in step with the image lists.
 */
#include "game/nick/NickOne.h"

#include <algorithm>
#include <ranges>

#include "engine/canvas/RectTransform.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/nick/NickDefine.h"
#include "game/nick/NickMgr.h"
#include "game/nick/NickStep.h"

namespace MMO::NickUI {

using Tessel::SceneObject;
using Tessel::Vector3;

namespace {

NickMgr& Mgr() {
    const auto& mgr = NickMgr::Instance();
    if (!mgr) throw std::runtime_error("NickOne: there is no name-plate manager");
    return *mgr;
}

// Pooled objects keep the scale and rotation of their last use, such as the scale Update left on a
// root, so these are reset along with the parent.
void Reset(Tessel::Transform& tr, Tessel::Transform* parent, Vector3 local) {
    tr.SetParent(parent, false);
    NickMgr::SetLocal(tr, local);
    tr.set_localScale({1, 1, 1});
    tr.set_localRotation(Tessel::Quaternion());
}

}  // namespace

NickOne::NickOne() {
    // Room for a long row, so that a warm number builds without allocating.
    _super.reserve(4);
    _num.reserve(12);
    _superList.reserve(4);
    _numList.reserve(12);
}

std::shared_ptr<NickOne> NickOne::SetInfo(Tessel::Transform& tr) {
    if (_live) Release();  // set up again while in use: what it holds goes back first
    SceneObject* root = Mgr().GetRect();
    _root = root;
    _live = true;
    Reset(*root->transform(), &tr, {0, 0, 0});
    _index = 0;
    return shared_from_this();
}

// Gives the digits lowest first: 205 yields 5, 0, 2. Zero and negative values yield a single 0
// with the flag and nothing without it.
void NickOne::Digits(std::int64_t value, bool flag, std::vector<std::int32_t>& out) {
    out.clear();
    if (value <= 0) {
        if (flag) out.push_back(0);
        return;
    }
    out.push_back(static_cast<std::int32_t>(value % 10));
    while (value > 9) {
        value /= 10;
        out.push_back(static_cast<std::int32_t>(value % 10));
    }
}

void NickOne::TakeImage(std::int32_t id, std::vector<Tessel::Ref<SceneObject>>& into, float& x, float& height) {
    SceneObject* go = Mgr().GetImage(id);
    // Stored at once, so that Release can return it even if a later image of the row fails.
    into.emplace_back(go);
    if (auto* rect = dynamic_cast<Tessel::RectTransform*>(go->transform())) {
        x += rect->sizeDelta().x;
        height = std::max(height, rect->sizeDelta().y);
    }
}

// The old images go back before _superList, _preIndex and _numList are overwritten, because those
// hold the ids they return under.
std::shared_ptr<NickOne> NickOne::GetNum(std::int64_t value, std::int32_t preIndex,
                                         const std::vector<std::int32_t>& super, bool flag) {
    if (!_root) throw std::runtime_error("NickOne.GetNum: the number has no root; call SetInfo first");
    // A number built again gives back the images of the one it showed, each under its own id.
    ReleaseImages();
    _superList = super;
    _preIndex = preIndex;
    Digits(value, flag, _numList);
    float width = 0, height = 0;
    for (std::int32_t id : _superList) TakeImage(id, _super, width, height);
    for (const std::int32_t d : std::views::reverse(_numList)) TakeImage(_preIndex + d, _num, width, height);
    // The root takes its size before the images are placed: a rectangle is placed again from its
    // anchors when its parent's rectangle changes.
    if (auto* rect = dynamic_cast<Tessel::RectTransform*>(_root->transform())) rect->set_sizeDelta({width, height});
    // Left to right, centred on the root.
    float x = -width * 0.5f;
    // Widths 20, 30 and 30 make 80, so x starts at -40 and the centres land at -30, -5 and 25.
    for (auto* images : {&_super, &_num}) {
        for (const auto& image : *images) {
            auto* rect = dynamic_cast<Tessel::RectTransform*>(image->transform());
            const float w = rect ? rect->sizeDelta().x : 0;
            Reset(*image->transform(), _root->transform(), {x + w * 0.5f, 0, 0});
            x += w;
        }
    }
    return shared_from_this();
}

// _time counts down from the phase's length.
void NickOne::EnterPhase() {
    _step->Check(_index);
    const auto i = static_cast<std::size_t>(_index);
    _time = _step->time[i];
    // A script speed of (1, 1, 1) is a marker for the launch speed given to Fly, not a speed of
    // its own.
    _speed = _step->speed[i] == Vector3{1, 1, 1} ? _baseSpeed : _step->speed[i];
    const auto& abc = _step->scale[i];
    _scale = {abc[0], abc[1], abc[2]};
}

void NickOne::Fly(Vector3 from, Vector3 speed, std::int32_t level, float scale) {
    const NickStep& script = NickDefine::StepOf(level);
    _from = from;
    _to = {0, 0, 0};
    // Keeps the number far off until the first Update maps its real place.
    set_pos({-1000, -1000, -1000});
    _baseSpeed = speed;
    _step = NickDefine::step[static_cast<std::size_t>(level)];
    if (script.step <= 0) throw std::invalid_argument("NickOne.Fly: the script of the level has no phase");
    _index = 0;
    _baseScale = {scale, scale, scale};
    EnterPhase();
}

// A number without a script or root counts as finished, which lets the manager collect one that
// was not launched.
bool NickOne::Update(float deltaTime, Tessel::Camera& main, Tessel::Camera& ui) {
    if (!_step || !_root) return true;
    // A long frame may use up several phases: with lengths 0.1 and 0.3 and a step of 0.25, the
    // first runs out and the second has 0.15 left.
    while (_time <= deltaTime) {
        _to += _speed * _time;
        deltaTime -= _time;
        if (++_index >= _step->step) return true;
        EnterPhase();
    }
    _to += _speed * deltaTime;
    _time -= deltaTime;
    // The scale is a quadratic in the time left, not the time passed, so a phase ends at its third
    // coefficient.
    const float t = _time;
    const float s = _scale[0] * t * t + _scale[1] * t + _scale[2];
    _root->transform()->set_localScale(_baseScale * s);
    // The start point is mapped anew each frame and follows the cameras; the travelled offset is
    // added afterwards, in the interface's space.
    set_pos(NickMgr::MapToLayer(_from, main, ui) + _to);
    return false;
}

void NickOne::Del() {
    if (!_live) return;  // already back in the pool
    Release();
    Mgr().RecycleNickOne(shared_from_this());
}

void NickOne::ReleaseImages() {
    NickMgr& mgr = Mgr();
    for (std::size_t i = 0; i < _super.size(); ++i)
        if (_super[i] && i < _superList.size()) mgr.RecycleImage(_superList[i], *_super[i]);
    // The digits were taken most significant first.
    for (std::size_t i = 0; i < _num.size(); ++i) {
        // For 205, image 0 shows the 2 stored at index 2. An index past the list wraps to a huge
        // value and fails the test below.
        const std::size_t digit = _numList.size() - 1 - i;
        if (_num[i] && digit < _numList.size()) mgr.RecycleImage(_preIndex + _numList[digit], *_num[i]);
    }
    _super.clear();
    _num.clear();
    _superList.clear();
    _numList.clear();
}

// Images leave before the root is pooled, or the root would be handed out again with them still
// attached. Clearing the script keeps a reused number from resuming its old flight.
void NickOne::Release() {
    NickMgr& mgr = Mgr();
    _live = false;
    mgr.Land(*this);
    ReleaseImages();
    if (_root) mgr.RecycleRect(*_root);
    _root = nullptr;
    _step.reset();
}

void NickOne::set_pos(Vector3 value) {
    if (!_root) throw std::runtime_error("NickOne.pos: the number has no root");
    NickMgr::PlaceFlat(*_root->transform(), value);
}

Vector3 NickOne::pos() const {
    if (!_root) throw std::runtime_error("NickOne.pos: the number has no root");
    return _root->transform()->position();
}

// A script can construct a number itself, but must call SetInfo first: GetNum, Fly and pos raise
// without a root.
void DescribeNickOne(Tessel::TypeRegistry& types) {
    using N = NickOne;
    types.Class<N>("MMO.NickUI.NickOne")
        .Constructor<>()
        .Method<&N::SetInfo>("SetInfo")
        .Method<&N::GetNum>("GetNum")
        .Method<&N::Fly>("Fly")
        .Method<&N::Update>("Update")
        .Method<&N::Del>("Del")
        .Property<&N::pos, &N::set_pos>("pos");
}

}  // namespace MMO::NickUI
