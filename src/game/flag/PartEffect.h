#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"

namespace Tessel {
class Material;
}

namespace MMO::SC::Flag {

class AvatarFlag;

/// A timed effect on the material of one part, on the part's model: waits `delay` seconds of frame
/// time, switches the part to a shader on a private copy (a delay that starts below 0 skips the switch
/// and works on the material the part wears), then animates the material over `time` seconds and
/// removes itself. The part is held weakly; once it is gone the effect removes itself. Advanced by the
/// engine's frame time, main thread only.
class PartEffect : public Tessel::Component {
public:
    void Update() override;

    float delay() const { return _delay; }
    float timer() const { return _timer; }

protected:
    /// `shader` is a string-registry id of a shader name.
    void Begin(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, float time, float delay);
    /// Right after the switch to the effect's shader.
    virtual void OnSwitched(Tessel::Material& material) = 0;
    /// Each frame of the animation, with the part done from 0 to 1; the last call has 1.
    virtual void OnStep(Tessel::Material& material, float done) = 0;

private:
    std::weak_ptr<AvatarFlag> _flag;
    float _time = 0;
    float _timer = 0;
    float _delay = 0;
    std::int32_t _shader = 0;
};

}  // namespace MMO::SC::Flag
