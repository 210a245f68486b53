/*
 * Runs in two stages, a delay that ends in the shader switch and then the animation, and destroys
 * its own component when finished or when the part has gone.
 */
#include "game/flag/PartEffect.h"

#include "engine/render/Material.h"
#include "engine/scene/Clock.h"
#include "game/flag/AvatarFlag.h"

namespace MMO::SC::Flag {

void PartEffect::Begin(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, float time, float delay) {
    _flag = flag;
    _shader = shader;
    _time = time;
    _delay = delay;
    _timer = 0;
}

void PartEffect::Update() {
    const std::shared_ptr<AvatarFlag> flag = _flag.lock();
    if (!flag) return Tessel::Object::DestroyImmediate(this);
    const float d = Tessel::Clock::Instance().deltaTime();
    if (_delay >= 0) {
        _delay -= d;
        if (_delay < 0) {
            flag->SetShader(_shader, false, false);
            // The animation's timer starts only on the next frame.
            if (Tessel::Material* m = flag->mat()) OnSwitched(*m);
        }
        return;
    }
    _timer += d;
    const bool done = _timer >= _time;
    // Testing done first avoids dividing by a _time of 0.
    if (Tessel::Material* m = flag->mat()) OnStep(*m, done ? 1 : _timer / _time);
    if (done) Tessel::Object::DestroyImmediate(this);
}

}  // namespace MMO::SC::Flag
