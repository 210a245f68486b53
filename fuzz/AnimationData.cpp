// Clips and controllers from outside: the first byte chooses which; either reads whole or raises.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"

using namespace Tessel;

// Feeds arbitrary bytes to the two JSON readers: an odd first byte selects the controller reader,
// an even one the clip reader. Empty input returns at once, since there is no byte to choose by
// and size - 1 would wrap round.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        if (data[0] & 1) {
            // Parsed once and shared by later inputs, so that controller text has a clip to work
            // with.
            static AnimationClip* walk = [] {
                AnimationClip* clip = AnimationClip::FromJson(R"({"name": "walk", "length": 1})");
                return clip;
            }();
            std::vector<AnimationClip*> clips{walk};
            Object::DestroyImmediate(AnimatorController::FromJson(text, clips));
        } else {
            Object::DestroyImmediate(AnimationClip::FromJson(text));
        }
    } catch (const std::exception&) {
    }
    return 0;
}
