/*
 * Makes the audio classes known to the type registry and teaches bundles how to build a clip from
 * stored Ogg Vorbis bytes.
 */
#include "engine/audio/RegisterAudioTypes.h"

#include "engine/assets/Bundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace Tessel {

void RegisterAudioTypes(TypeRegistry& types) {
    DescribeAudioClip(types);
    DescribeAudioSource(types);
    // The cast is unchecked, so the decoded data of this kind must really be Bytes. A DataError
    // from the decoder passes on to whoever asked for the asset.
    Bundle::RegisterKind("AudioClip", {nullptr,
                                       [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                                           return AudioClip::FromOggVorbis(*std::static_pointer_cast<Bytes>(decoded),
                                                                           context.assetName());
                                       },
                                       256u << 20});
}

}  // namespace Tessel
