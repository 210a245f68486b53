#include "game/flag/BurnPro.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "game/flag/AvatarFlag.h"

namespace MMO::SC::Flag {

void BurnPro::Init(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, Tessel::Texture* texture, float time,
                   float delay) {
    _flag = flag;
    _shader = shader;
    _texture = texture;
    _time = time;
    _delay = delay;
    _timer = 0;
}

void BurnPro::Update() {
    const std::shared_ptr<AvatarFlag> flag = _flag.lock();
    if (!flag) return Tessel::Object::DestroyImmediate(this);
    const float d = Tessel::Clock::Instance().deltaTime();
    if (_delay >= 0) {
        _delay -= d;
        if (_delay < 0) {
            flag->SetShader(_shader, false, false);
            if (Tessel::Material* m = flag->mat()) {
                m->SetTexture(burnName, _texture.Get());
                m->SetColor(burnColor, {1, 0, 0, 1});
                m->SetFloat(cutout, 0);
            }
        }
        return;
    }
    _timer += d;
    Tessel::Material* m = flag->mat();
    if (_timer < _time) {
        if (m) m->SetFloat(cutout, _timer / _time);
        return;
    }
    if (m) m->SetFloat(cutout, 1);
    Tessel::Object::DestroyImmediate(this);
}

void DescribeBurnPro(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<BurnPro>(types, "MMO.SC.Flag.BurnPro")
        .Base<Tessel::Component>()
        .Method<&BurnPro::Init>("Init");
}

}  // namespace MMO::SC::Flag
