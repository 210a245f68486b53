/*
 * Loads an animator controller through the pooled loader, puts it on an animator, and then plays
 * states and blends the speed parameter. The order is SetInfo, ReadyToWork, the loader's OK,
 * Combine; Knock takes the controller off again. Until Combine has made _animReady true, play and
 * blend requests are only stored, and Combine applies them. Update then moves the blend on and
 * reads the animator's state back into _hash. Dispose keeps the loader's handle for another round,
 * while Del gives up the handle and returns the object to its pool.
 */
#include "game/flag/AnimFlag.h"

#include "base/VLogger.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"
#include "game/flag/StateFlagUtil.h"
#include "game/sc/SCDefine.h"
#include "game/sc/SCVMgr.h"
#include "world/duck/DuckDefine.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/duck/DuckResult.h"

namespace MMO::SC::Flag {

using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::DuckDefine;
using Vesk::VeskEngine::Game::DuckLoadMgr;

namespace {

Vesk::VeskEngine::Game::DuckResult& Handle(const std::shared_ptr<Vesk::VeskEngine::Game::DuckResult>& handle) {
    if (!handle) throw Tessel::Error("the animation driver has been given back to its pool");
    return *handle;
}

}  // namespace

std::shared_ptr<AnimFlag> AnimFlag::SetInfo(const std::shared_ptr<Vesk::VeskEngine::Game::ILen>& iLen,
                                            const std::shared_ptr<Vesk::VeskEngine::Game::ILoad>& iLoad) {
    const auto& loader = DuckLoadMgr::Instance();
    if (!loader || loader->destroyed()) throw Tessel::Error("an animation driver needs the pooled loader");
    if (_animDr) _animDr->Del();
    _iLoad = iLoad;
    _animDr = loader->GenDuckResult(iLen, shared_from_this(), DuckDefine::ResType_Normal, {});
    _loading = _load = _done = false;
    _count = 0;
    _num = 1;
    _hash = 0;
    _playHash = 0;
    _stateSet = false;
    // -1 means that no blend target is set; _mixTime above 0 is what marks a running blend.
    _mixValue = -1;
    _c_mixValue = 0;
    _mixTime = _mixTimer = 0;
    updateState = true;
    return shared_from_this();
}

void AnimFlag::ReadyToWork(std::int32_t animIndex) {
    auto& handle = Handle(_animDr);
    // Off during the call below, so an OK that arrives inside it is only counted; CheckDone then
    // reports it once _load is known.
    _loading = false;
    _done = false;
    _count = 0;
    handle.ReadyToWork(animIndex);
    _loading = true;
    _load = handle.load();
    CheckDone();
}

void AnimFlag::OK() {
    ++_count;
    CheckDone();
}

void AnimFlag::CheckDone() {
    if (!_loading || _count != _num) return;
    _done = true;
    if (auto view = _iLoad.lock()) view->OK();
}

void AnimFlag::Crash(const std::string& log) {
    if (auto view = _iLoad.lock()) view->Crash(log);
}

void AnimFlag::Knock(bool modelLoad) {
    if (_load || modelLoad) _Knock();
}

void AnimFlag::_Knock() {
    if (_animator) _animator->set_runtimeAnimatorController(nullptr);
    _animator = nullptr;
    // A blend cut off here jumps to its target, which the next Combine writes.
    if (_mixTime > 0) {
        _c_mixValue = _mixValue;
        _mixValue = -1;
        _mixTime = 0;
    }
    _animReady = false;
}

void AnimFlag::Combine(bool modelLoad, Tessel::Animator* anim) {
    if (!(_load || modelLoad) || !_loading) return;
    auto& handle = Handle(_animDr);
    // One ReadyToWork allows one Combine.
    _loading = false;
    handle.Combine();
    Tessel::Object* ob = handle.ob();
    if (!ob) return;
    _animator = anim;
    auto* controller = dynamic_cast<Tessel::AnimatorController*>(ob);
    if (Tessel::Object::IsAlive(anim) && controller) {
        anim->logWarnings = false;
        anim->applyRootMotion = false;
        anim->cullingMode = Tessel::AnimatorCullingMode::AlwaysAnimate;
        anim->set_runtimeAnimatorController(controller);
        // Set first: while it is false, the two writes return at once and PlayAnim only stores the
        // hash.
        _animReady = true;
        WriteTrigger(-1);
        WriteSpeed();
        anim->speed = 1;
        // Until now _hash held the animation asked for while loading; from here on it holds the
        // state the animator is in.
        _playHash = _hash;
        _hash = 0;
        PlayAnim(_playHash, 0.9f);
        return;
    }
    VLogger::Error(handle.using_path() + " isn't Tessel.AnimatorController or body has no Animator");
    _animReady = false;
    Crash("");
}

void AnimFlag::PlayAnim(std::int32_t newHash, float rate, float /*speed*/) {
    if (!_animReady) {
        _hash = newHash;
        return;
    }
    if (!_animator) {
        _animReady = false;
        _hash = newHash;
        return;
    }
    _animator->Play(newHash, 0, rate);
    // Withdraws a trigger that SetAnim may have left; the next line ends the wait for its state.
    WriteTrigger(-1);
    _stateSet = false;
    _playHash = newHash;
}

void AnimFlag::SetAnim(std::int32_t newHash) {
    if (!_animReady) {
        _hash = newHash;
        return;
    }
    // Asking for the current state restarts it from 0; otherwise the controller is steered by its
    // trigger parameter, and _FixState waits until the state is reached.
    if (newHash == _hash) return PlayAnim(newHash, 0);
    _playHash = newHash;
    WriteTrigger(StateFlagUtil::Hash2ID(newHash));
    _stateSet = true;
}

void AnimFlag::QuitAnim(std::int32_t hash) {
    // Falls back to standing only if this animation is current or requested, so a late quit does
    // not cut off the one that replaced it.
    if (hash == _hash || hash == _playHash) SetAnim(StateFlagUtil::StandID);
}

void AnimFlag::SetMixValue(float value, float time) {
    if (!_animReady) {
        _c_mixValue = value;
        return;
    }
    if (time <= 0) {
        // A value set now also ends a blend that runs, which would otherwise overwrite it.
        _mixValue = -1;
        _mixTime = 0;
        if (_c_mixValue != value) {
            _c_mixValue = value;
            WriteSpeed();
        }
        return;
    }
    if (_c_mixValue == value) {
        _mixValue = -1;
        _mixTime = 0;
    } else if (!(_mixTime > 0 && _mixValue == value && _mixTime == time)) {
        // Reached only for a new target or time: repeating the same call each frame lets the
        // running blend go on instead of restarting its timer.
        _mixValue = value;
        _mixTime = _mixTimer = time;
    }
}

void AnimFlag::RefreshMix() {
    if (_animReady) WriteSpeed();
}

bool AnimFlag::canChangeState() const {
    return _animReady && (_hash == StateFlagUtil::StandID || _hash == StateFlagUtil::CityStandID);
}

bool AnimFlag::canPlayHit() const {
    return canChangeState() && _c_mixValue == 0;
}

void AnimFlag::Update(float deltaTime) {
    if (_mixTime > 0) {
        if (deltaTime >= _mixTimer) {
            _c_mixValue = _mixValue;
            _mixValue = -1;
            _mixTime = 0;
        } else {
            // Covers the same share of the way left as of the time left, so the blend is linear: 0
            // to 1 over 1 s in steps of 0.25 gives 0.25 / 1 * 1 = 0.25, then 0.25 + 0.25 / 0.75 *
            // 0.75 = 0.5.
            _c_mixValue += deltaTime / _mixTimer * (_mixValue - _c_mixValue);
            _mixTimer -= deltaTime;
        }
        WriteSpeed();
    }
    if (updateState) _FixState();
}

void AnimFlag::_FixState() {
    if (!_animReady) return;
    Tessel::Animator* animator = _animator.Get();
    if (!animator) {
        _animReady = false;
        return;
    }
    _hash = animator->CurrentStateHash(0);
    // During a transition the requested state may not have settled, so the trigger stays until it
    // is over.
    if (animator->IsInTransition(0)) return;
    if (_stateSet && _hash == _playHash) {
        _stateSet = false;
        WriteTrigger(-1);
        _playHash = 0;
    }
}

void AnimFlag::WriteSpeed() {
    if (!_animReady) return;
    if (Tessel::Animator* animator = _animator.Get()) animator->SetFloat(SC::SCDefine::SpeedStr, _c_mixValue);
}

void AnimFlag::WriteTrigger(std::int32_t value) {
    if (!_animReady) return;
    if (Tessel::Animator* animator = _animator.Get()) animator->SetInteger(SC::SCDefine::TriggerStr, value);
}

void AnimFlag::Dispose() {
    _loading = _load = _done = false;
    _count = 0;
    _Knock();
    if (_animDr) _animDr->Dispose();
}

void AnimFlag::Del() {
    _iLoad.reset();
    _Knock();
    if (!_animDr) return;  // already back in the pool
    _animDr->Del();
    // Null marks the object as returned, so a second Del stops above and cannot put it in the pool
    // twice.
    _animDr = nullptr;
    if (const auto& mgr = SC::SCVMgr::Instance()) mgr->RecycleAnimFlag(shared_from_this());
}

void DescribeAnimFlag(Tessel::TypeRegistry& types) {
    using A = AnimFlag;
    types.Class<A>("MMO.SC.Flag.AnimFlag")
        .Method<&A::SetInfo>("SetInfo")
        .Property<&A::load>("load")
        .Property<&A::done>("done")
        .Method<&A::ReadyToWork>("ReadyToWork")
        .Method<&A::OK>("OK")
        .Method<&A::Crash>("Crash")
        .Method<&A::Knock>("Knock")
        .Method<&A::Combine>("Combine")
        .Method<&A::PlayAnim>("PlayAnim")
        .Method<[](A& a, std::int32_t h, float rate) { a.PlayAnim(h, rate); }>("PlayAnim")
        .Method<[](A& a, std::int32_t h) { a.PlayAnim(h); }>("PlayAnim")
        .Method<&A::SetAnim>("SetAnim")
        .Method<&A::QuitAnim>("QuitAnim")
        .Method<&A::SetMixValue>("SetMixValue")
        .Method<&A::RefreshMix>("RefreshMix")
        .Property<&A::canChangeState>("canChangeState")
        .Property<&A::canPlayHit>("canPlayHit")
        .Method<&A::Update>("Update")
        .Method<&A::Dispose>("Dispose")
        .Method<&A::Del>("Del")
        .Field<&A::updateState>("updateState");
}

}  // namespace MMO::SC::Flag
