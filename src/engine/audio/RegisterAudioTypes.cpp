#include "engine/audio/RegisterAudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace Tessel {

void RegisterAudioTypes(TypeRegistry& types) {
    DescribeAudioClip(types);
    DescribeAudioSource(types);
}

}  // namespace Tessel
