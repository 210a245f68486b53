#pragma once

#include <cstdint>

#include "engine/reflect/Object.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Animator;
class Renderer;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::SC::Flag {

/// What a part found out about a model copy the first time it dressed it: the renderer that wears
/// the material, the animator, and the size. It stays on the copy for as long as the copy lives,
/// across its reuse by other views, so a copy is inspected and measured once.
class AvatarInfo : public Tessel::Component {
public:
    Tessel::Ref<Tessel::Renderer> render;
    Tessel::Ref<Tessel::Animator> anim;
    float radius = 0;
    float height = 0;
};

/// One integer material override: the value the material held before it, and the override.
struct MatValue {
    std::int32_t pre = 0;
    std::int32_t now = 0;
};

void DescribeAvatarInfo(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
