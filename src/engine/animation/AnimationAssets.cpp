/*
 * Teaches bundles to build clips and controllers from JSON text. For both kinds, Text turns the
 * raw bytes into a string, and a second function parses it into an object and falls back to the
 * asset's name if the text gave none.
 */
#include "engine/animation/AnimationAssets.h"

#include <memory>
#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Bundle.h"

namespace Tessel {

namespace {

// The string travels as a `void` pointer, so the functions that take it must cast back to exactly
// `std::string`.
std::shared_ptr<void> Text(Bytes bytes) {
    return std::make_shared<std::string>(bytes.begin(), bytes.end());
}

}  // namespace

void RegisterAnimationAssetKinds() {
    Bundle::RegisterKind("AnimationClip", {Text,
                                           [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                                               AnimationClip* clip = AnimationClip::FromJson(
                                                   *std::static_pointer_cast<std::string>(decoded));
                                               if (clip->name().empty()) clip->set_name(context.assetName());
                                               return clip;
                                           },
                                           64u << 20});
    Bundle::RegisterKind("AnimatorController",
                         {Text,
                          [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                              // Looked up when a controller is built, not at registration, so
                              // clips may be described after this function has run.
                              const ClassInfo* cls = TypeRegistry::Instance().Find<AnimationClip>();
                              if (!cls) throw DataError("clips are not described, so no controller can use them");
                              auto* controller = AnimatorController::FromJson(
                                  *std::static_pointer_cast<std::string>(decoded), [&](const std::string& name) {
                                      // The name is wrapped as an asset reference for the bundle
                                      // to resolve; an asset that is not a clip comes out as null.
                                      return dynamic_cast<AnimationClip*>(context.ResolveAsset(
                                          Variant(Variant::Object{{"asset", Variant(name)}}), *cls));
                                  });
                              if (controller->name().empty()) controller->set_name(context.assetName());
                              return controller;
                          },
                          16u << 20});
}

}  // namespace Tessel
