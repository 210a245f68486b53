#include "game/flag/DisappearPro.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "game/flag/AvatarFlag.h"

namespace MMO::SC::Flag {

namespace {

void SetAlpha(const AvatarFlag& flag, float alpha) {
    if (Tessel::Material* m = flag.mat()) m->SetColor(DisappearPro::colorName, {1, 1, 1, alpha});
}

}  // namespace

void DisappearPro::Init(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, float time, float delay) {
    _flag = flag;
    _shader = shader;
    _time = time;
    _delay = delay;
    _timer = 0;
}

void DisappearPro::Update() {
    const std::shared_ptr<AvatarFlag> flag = _flag.lock();
    if (!flag) return Tessel::Object::DestroyImmediate(this);
    const float d = Tessel::Clock::Instance().deltaTime();
    if (_delay >= 0) {
        _delay -= d;
        if (_delay < 0) {
            flag->SetShader(_shader, false, false);
            SetAlpha(*flag, 0.5f);
        }
        return;
    }
    _timer += d;
    if (_timer < _time) return SetAlpha(*flag, 0.5f - 0.5f * _timer / _time);
    SetAlpha(*flag, 0);
    Tessel::Object::DestroyImmediate(this);
}

void DescribeDisappearPro(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<DisappearPro>(types, "MMO.SC.Flag.DisappearPro")
        .Base<Tessel::Component>()
        .Method<&DisappearPro::Init>("Init")
        .Property<&DisappearPro::delay>("delay")
        .Property<&DisappearPro::timer>("timer");
}

}  // namespace MMO::SC::Flag
