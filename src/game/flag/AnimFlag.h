#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/reflect/Object.h"
#include "game/HotRef.h"
#include "world/duck/DuckClient.h"

namespace Tessel {
class Animator;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {
class DuckResult;
}

namespace MMO::SC::Flag {

/// Loads one animator controller through the pooled loader, binds it to a loaded model's animator
/// and drives that animator for the game: plays states by hash, requests a state through the
/// integer parameter SCDefine::TriggerStr and tracks the controller until it has arrived there,
/// and blends the float parameter SCDefine::SpeedStr between idle (0) and run (1) over time. A state
/// asked for before binding is played once the controller is bound. Each ReadyToWork is answered by
/// exactly one OK to the view (after Crash when the controller cannot be bound). Owned by a view,
/// pooled by SCVMgr; the view is held weakly. Main thread only.
class AnimFlag : public Vesk::VeskEngine::Game::ILoad, public std::enable_shared_from_this<AnimFlag> {
public:
    std::shared_ptr<AnimFlag> SetInfo(const std::shared_ptr<Vesk::VeskEngine::Game::ILen>& iLen,
                                      const std::shared_ptr<Vesk::VeskEngine::Game::ILoad>& iLoad);

    bool load() const { return _load; }
    bool done() const { return _done; }
    bool animReady() const { return _animReady; }
    /// Set up and not given back yet.
    bool live() const { return _animDr != nullptr; }
    /// The state being tracked, or, while unbound, the one to play at binding.
    std::int32_t hash() const { return _hash; }
    std::int32_t playHash() const { return _playHash; }
    float mixValue() const { return _c_mixValue; }

    /// Starts a load cycle for a controller id (0 = none).
    void ReadyToWork(std::int32_t animIndex);
    void OK() override;
    void Crash(const std::string& log) override;
    /// Unbinds when the controller or the model changes in this cycle.
    void Knock(bool modelLoad);
    /// Binds the loaded controller to `anim`, the model's animator (may be null).
    void Combine(bool modelLoad, Tessel::Animator* anim);

    /// Plays a state on layer 0 from normalised time `rate`; `speed` is accepted and unused.
    void PlayAnim(std::int32_t newHash, float rate = 0, float speed = -1);
    /// Restarts the current state, or requests another through the trigger parameter.
    void SetAnim(std::int32_t newHash);
    /// Back to standing when `hash` is the current or the requested state.
    void QuitAnim(std::int32_t hash);
    /// Sets the speed parameter now (`time` <= 0) or blends it there over `time` seconds.
    void SetMixValue(float value, float time);
    /// Writes the current blend value into the animator again.
    void RefreshMix();
    /// Bound and standing (in town or outside).
    bool canChangeState() const;
    /// Standing still.
    bool canPlayHit() const;

    /// Advances the blend, then tracks the state unless `updateState` is off.
    void Update(float deltaTime);
    void Dispose();
    void Del();

    /// Whether Update has anything to do: a blend runs, or a bound controller's state is tracked.
    bool busy() const { return _mixTime > 0 || (updateState && _animReady); }
    /// The bound animator, or null.
    Tessel::Animator* animator() const { return _animator.Get(); }

    /// Track the current state every frame; off for a mount's driver.
    bool updateState = true;

private:
    void _Knock();
    void _FixState();
    void CheckDone();
    void WriteSpeed();
    void WriteTrigger(std::int32_t value);

    // What a frame reads lies together: the animator, the blend and the tracked state.
    HotRef<Tessel::Animator> _animator;
    bool _animReady = false;
    bool _stateSet = false;
    std::int32_t _hash = 0;
    std::int32_t _playHash = 0;
    float _mixValue = -1;
    float _c_mixValue = 0;
    float _mixTime = 0;
    float _mixTimer = 0;
    std::weak_ptr<Vesk::VeskEngine::Game::ILoad> _iLoad;
    std::shared_ptr<Vesk::VeskEngine::Game::DuckResult> _animDr;
    bool _loading = false;
    bool _load = false;
    bool _done = false;
    std::int32_t _num = 1;
    std::int32_t _count = 0;
};

void DescribeAnimFlag(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
