#include "game/flag/JumpFlag.h"

#include <cmath>
#include <stdexcept>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Transform.h"
#include "game/sc/SCV.h"
#include "game/sc/SCVMgr.h"

namespace MMO::SC::Flag {

using Tessel::Vector3;

std::shared_ptr<JumpFlag> JumpFlag::SetInfo(const std::shared_ptr<SCV>& scv) {
    _scv = scv;
    _live = true;
    _jump = false;
    _tr = nullptr;
    _callback = nullptr;
    return shared_from_this();
}

void JumpFlag::StartToJump(float speed, float up_a, float time, float down_a, Tessel::Transform* tr,
                           Callback callback) {
    auto view = _scv.lock();
    if (!view) throw std::runtime_error("JumpFlag.StartToJump: the driver is bound to no view");
    _v1 = speed;
    _a1 = up_a;
    _t1 = time;
    const float h = up_a * time * time / 2 + speed * time;
    _a2 = down_a;
    // A rise that ends at or below the start, or a fall without a downward pull, has no fall phase
    // (the root would be of a negative number, or no number at all).
    const float fall = h > 0 && down_a > 0 ? std::sqrt(2 * h / down_a) : 0;
    _t2 = std::isfinite(fall) ? fall : 0;
    _height = 0;
    _pos = view->pos();
    _timer = 0;
    _t = _t1 + _t2;
    _tr = tr;
    _callback = std::move(callback);
    _jump = true;
}

void JumpFlag::HomeIn(float deltaTime) {
    if (!_tr) return;
    // _t is the time left in the whole jump; a jump whose time is used up lands on the target.
    _pos = _t > 0 ? Vector3::Lerp(_pos, _tr->position(), deltaTime / _t) : _tr->position();
    _t -= deltaTime;
}

void JumpFlag::Update(float deltaTime) {
    while (_jump) {
        auto view = _scv.lock();
        if (!view) {
            _jump = false;
            return;
        }
        _timer += deltaTime;
        if (_timer < _t1) {
            HomeIn(deltaTime);
            view->set_pos(_pos + Vector3{0, _height + _v1 * _timer + _a1 * _timer * _timer / 2, 0});
            return;
        }
        if (_tr) {
            if (_height != 0)
                _pos = _tr->position();
            else
                HomeIn(deltaTime);
        }
        const float endHeight = PhaseEndHeight();
        view->set_pos(_pos + Vector3{0, endHeight, 0});
        if (!(_t2 > 0)) {
            _jump = false;
            if (_callback) {
                Callback callback = std::move(_callback);
                _callback = nullptr;
                callback();
            }
            return;
        }
        deltaTime = _timer - _t1;
        _height = endHeight;
        _v1 = 0;
        _a1 = -_a2;
        _t1 = _t2;
        _t2 = 0;
        _timer = 0;
    }
}

void JumpFlag::Del() {
    if (!_live) return;  // already back in the pool
    _live = false;
    _jump = false;
    _scv.reset();
    _tr = nullptr;
    _callback = nullptr;
    if (const auto& mgr = SCVMgr::Instance()) mgr->RecycleMoveFlag(shared_from_this());
}

void DescribeJumpFlag(Tessel::TypeRegistry& types) {
    using J = JumpFlag;
    types.Class<J>("MMO.SC.Flag.JumpFlag")
        .Method<&J::SetInfo>("SetInfo")
        .Method<&J::StartToJump>("StartToJump")
        .Method<&J::Update>("Update")
        .Method<&J::Del>("Del")
        .Property<&J::jumping>("jumping", Tessel::Publish::No);
}

}  // namespace MMO::SC::Flag
