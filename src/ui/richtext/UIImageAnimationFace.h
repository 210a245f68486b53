#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/Object.h"

namespace Tessel {
class Image;
class Sprite;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// An animated face on an image: the frames id + "0001", id + "0002", ... of the face atlas up to
/// the first one missing, one every FPS_TIME seconds of real time, started again after the last
/// while `loop` holds. Ticked by its owner's Update. Main thread only.
class UIImageAnimationFace {
public:
    static inline float FPS_TIME = 0.25f;
    static inline std::string faceAtlasName = "Icon_FaceIcon";

    /// Shows the first frame at once, and plays when there is one.
    UIImageAnimationFace(Tessel::Image* img, const std::string& name);

    void Update();
    void Play() { bPlay = true; }

    bool loop = true;
    std::int32_t curIndex = 0;
    float lastTime = 0;
    bool bPlay = false;
    Tessel::Ref<Tessel::Image> curImg;
    Tessel::Ref<Tessel::Sprite> curSprite;
    std::vector<Tessel::Ref<Tessel::Sprite>> spriteList;
};

void DescribeUIImageAnimationFace(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
