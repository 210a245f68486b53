/*
 * Plays a face by swapping sprites on an image it is given. The constructor loads the frames and
 * shows the first, and each Update call then moves on by at most one frame, once enough real time
 * has passed.
 */
#include "ui/richtext/UIImageAnimationFace.h"

#include "base/TimeHelper.h"
#include "engine/canvas/Graphic.h"
#include "engine/reflect/ClassBuilder.h"
#include "ui/sprite/USpriteMgr.h"

namespace Vesk::VeskEngine::UI {

// The number is appended to "000" without padding, so frame 1 is name + "0001" and a tenth would
// be name + "00010". Without a first frame the image is left as it is and nothing plays.
UIImageAnimationFace::UIImageAnimationFace(Tessel::Image* img, const std::string& name) : curImg(img) {
    const USpriteMgr& sprites = *USpriteMgr::Instance();
    for (std::int32_t i = 1;; ++i) {
        Tessel::Sprite* frame = sprites.GetSprite(faceAtlasName, name + "000" + std::to_string(i));
        if (!frame) break;
        spriteList.emplace_back(frame);
    }
    if (spriteList.empty()) return;
    curSprite = spriteList.front();
    if (curImg) curImg->set_sprite(curSprite.Get());
    Play();
}

// The time of this step, not the time it was due, starts the next interval, so a late call skips
// no frames.
void UIImageAnimationFace::Update() {
    if (!curImg || !bPlay || spriteList.empty()) return;
    const float now = Base::TimeHelper::curRealtime();
    if (now <= lastTime + FPS_TIME) return;
    lastTime = now;
    if (++curIndex >= static_cast<std::int32_t>(spriteList.size())) {
        // Without `loop` the animation comes to rest on the first frame, not on the last, and Play
        // starts it again from there.
        curIndex = 0;
        bPlay = loop;
    }
    curSprite = spriteList[static_cast<std::size_t>(curIndex)];
    curImg->set_sprite(curSprite.Get());
}

void DescribeUIImageAnimationFace(Tessel::TypeRegistry& types) {
    types.Class<UIImageAnimationFace>("Vesk.VeskEngine.UI.UIImageAnimationFace")
        .Factory<[](Tessel::Image* img, const std::string& name) {
            return std::make_shared<UIImageAnimationFace>(img, name);
        }>()
        .Field<&UIImageAnimationFace::loop>("loop")
        .StaticField<&UIImageAnimationFace::faceAtlasName>("faceAtlasName")
        .Method<&UIImageAnimationFace::Update>("Update");
}

}  // namespace Vesk::VeskEngine::UI
