#pragma once

#include <cstdint>
#include <memory>

#include "engine/reflect/Object.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Texture;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::SC::Flag {

class AvatarFlag;

/// Burns one part away with a dissolve texture, on the part's model: waits `delay` seconds of frame
/// time, switches the part to the burn shader on a private copy with the texture, a red edge and
/// "_Cutout" 0, then raises "_Cutout" to 1 over `time` seconds and removes itself. Its user adds
/// it and calls Init. The part is held weakly; the part removes the component when it takes the
/// model off.
class BurnPro : public Tessel::Component {
public:
    static constexpr const char* burnName = "_BurnTex";
    static constexpr const char* burnColor = "_BurnColor";
    static constexpr const char* cutout = "_Cutout";

    void Init(const std::shared_ptr<AvatarFlag>& flag, std::int32_t shader, Tessel::Texture* texture, float time,
              float delay);
    void Update() override;

private:
    std::weak_ptr<AvatarFlag> _flag;
    Tessel::Ref<Tessel::Texture> _texture;
    float _time = 0;
    float _timer = 0;
    float _delay = 0;
    std::int32_t _shader = 0;
};

void DescribeBurnPro(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
