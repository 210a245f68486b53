#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/sc/SCV.h"

namespace MMO::SC::Flag {
class AnimFlag;
class AvatarFlag;
class MoveFlag;
}  // namespace MMO::SC::Flag

namespace MMO::SC {

/// The view of a dressed character (kind 1): a body with its animator controller, up to three
/// weapons at the body's bones SCDefine::oneWeapon..threeWeapon, a wing at SCDefine::back and a
/// mount with its own controller, whose seat SCDefine::rideBack the body can sit on. The nine
/// pieces load separately; once all nine have reported, the view assembles them in one step. A new
/// order reloads only the pieces whose ids changed, and the riding state carries over to the new
/// pieces. A mount that is not ridden stays hidden under the root. The view also carries the
/// character's movement driver and passes animation, movement and material requests on to its
/// parts. Main thread only.
class Zealot : public SCV {
public:
    using Callback = Tessel::Delegate<void()>;

    std::shared_ptr<SCV> SetInfo() override;
    Tessel::Vector3 dir() const override {
        Root();
        return _dir;
    }
    /// Turns about the vertical axis only.
    void set_dir(Tessel::Vector3 value) override;
    void ReadyToWork(const std::shared_ptr<OB>& ob) override;
    void Del() override;
    void Update(float deltaTime) override;
    std::uint8_t GetSCVType() const override { return 1; }

    void PlayAnim(std::int32_t newHash, float rate = 0, float speed = -1);
    void SetAnim(std::int32_t newHash);
    void QuitAnim(std::int32_t hash);
    bool canPlayHit() const;
    bool canChangeState() const;
    /// Blends rider and mount between idle and run together.
    void SetMixValue(float value, float time);

    void SetMoveSpeed(float speed);
    void MoveTo(Tessel::Vector3 dest, Callback callback);
    void MoveList(const std::vector<Tessel::Vector3>& dest, Callback callback);
    void Shift(Tessel::Vector3 dest, float time, Callback callback);
    void Stop();
    void ForceStop();
    bool moving() const;

    void SetShader(std::int32_t shader, bool shared = true, bool flash = false);
    void SetRideShader(std::int32_t shader, bool shared = true, bool flash = false);
    void SetWingShader(std::int32_t shader, bool shared = true, bool flash = false);
    void SetRideInt(const std::string& name, std::int32_t value);
    void SetWingInt(const std::string& name, std::int32_t value);
    /// Fades the body out (see DisappearPro).
    void SetBurn(std::int32_t shader, float time, float delay);

    /// The state the body plays while riding.
    void SetRideID(std::int32_t id);
    /// Logs the riding flag, the mount and the body.
    void CheckRide() const;
    /// Mounts or dismounts; `setStand` false dismounts without switching the body to standing.
    void Ride(bool value, bool setStand = true);
    bool inRide() const { return _inRide; }

protected:
    void _OK() override;
    void _Done() override;
    void _Combine() override;
    void _Dispose() override;

private:
    /// Takes the pieces off each other, so that giving one back cannot take another along.
    void _Knock();
    /// Puts a piece under `parent` at its origin, unturned, at unit scale.
    static void Attach(Tessel::SceneObject* piece, Tessel::Transform* parent);
    /// The mount point `node` in `model`, or null after logging it and marking the view crashed.
    Tessel::Transform* FindMount(Tessel::SceneObject* model, const std::string& node);
    void ReleaseParts();
    Flag::AnimFlag& Anim() const;
    Flag::MoveFlag& Move() const;
    Flag::AvatarFlag& Part(const std::shared_ptr<Flag::AvatarFlag>& part) const;

    // What a frame reads first: the drivers it runs.
    std::shared_ptr<Flag::AnimFlag> _anim, _rideAnim;
    std::shared_ptr<Flag::MoveFlag> _move;
    Tessel::Ref<Tessel::Transform> _backTr;
    Tessel::Ref<Tessel::SceneObject> _model;
    Tessel::Ref<Tessel::SceneObject> _weaponGo1, _weaponGo2, _weaponGo3;
    Tessel::Ref<Tessel::SceneObject> _wingGo;
    Tessel::Ref<Tessel::SceneObject> _rideGo;
    std::shared_ptr<Flag::AvatarFlag> _avatar, _weapon1, _weapon2, _weapon3, _wing, _ride;
    std::shared_ptr<Flag::AnimFlag> _wingAnim;
    bool _loading = false;
    std::int32_t _num = 9;
    std::int32_t _count = 0;
    std::int32_t _rideID = 0;
    bool _inRide = false;
};

void DescribeZealot(Tessel::TypeRegistry& types);

}  // namespace MMO::SC
