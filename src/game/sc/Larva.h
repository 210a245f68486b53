#pragma once

#include <cstdint>
#include <memory>

#include "game/sc/SCV.h"

namespace Tessel {
class Transform;
}

namespace MMO::SC::Flag {
class AvatarFlag;
class JumpFlag;
}  // namespace MMO::SC::Flag

namespace MMO::SC {

/// The view of something that is one model with one material (kind 2): a summoned thing, a trap, a
/// simple monster. It loads a single part, places the model under its root and takes its size; the
/// model plays what its template brings. It can jump along an arc onto a moving target. Its
/// direction keeps its vertical component. Main thread only.
class Larva : public SCV {
public:
    using Callback = Tessel::Delegate<void()>;

    std::shared_ptr<SCV> SetInfo() override;
    void ReadyToWork(const std::shared_ptr<OB>& ob) override;
    void Del() override;
    void Update(float deltaTime) override;
    std::uint8_t GetSCVType() const override { return 2; }

    /// Rises with vertical speed `speed` and acceleration `up_a` for `time` seconds, then falls with
    /// `down_a` (positive is downwards), its ground point homing in on `tr` when given.
    void StartToJump(float speed, float up_a, float time, float down_a, Tessel::Transform* tr, Callback callback);

protected:
    void _OK() override;
    void _Done() override;
    void _Combine() override;
    void _Dispose() override;

private:
    Tessel::Ref<Tessel::SceneObject> _model;
    std::shared_ptr<Flag::AvatarFlag> _avatar;
    std::shared_ptr<Flag::JumpFlag> _jump;
    bool _loading = false;
    std::int32_t _num = 1;
    std::int32_t _count = 0;
};

void DescribeLarva(Tessel::TypeRegistry& types);

}  // namespace MMO::SC
