#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/Object.h"
#include "world/load/LoadGoItem.h"

namespace Tessel {
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

enum class ChannelType : std::int32_t { Music = 1, SoundFx = 2 };

/// One audio channel for scripts: an audio source on the shared object of its kind that plays one
/// clip at a time, loaded by path through the resource manager. A new channel is silent (volume 0)
/// until a volume is set. With ForceDispose the channel gives its clip's resource up for good when
/// it leaves it: its own reference goes back, and the item is destroyed once nobody else holds it.
/// A channel of an unknown kind has no source and every operation on it does nothing.
/// Main thread only.
class AudioItem : public LoadGoItem {
public:
    /// Makes the pool object (which hears, and survives scene loads) and the two shared objects
    /// under it, each when missing; every call adds one more listener.
    static void Init();

    explicit AudioItem(std::int32_t channelType);

    void Dispose() override;
    void ResetChannelSetting();
    void SetChannelVo(bool playAfterLoad, float volume, bool isLoop);
    /// Nothing for an empty path; otherwise leaves the current clip and loads this one.
    void Play(const std::string& clipPath);
    void Replay();
    void Stop();

    Tessel::AudioClip* clip() const { return _clip.Get(); }
    void set_clip(Tessel::AudioClip* clip) { _clip = clip; }
    bool ForceDispose() const { return _forceDispose; }
    void set_ForceDispose(bool force) { _forceDispose = force; }
    bool isPlaying() const;
    bool isLoading() const { return _loading; }
    void set_pause(bool pause);
    void set_mute(bool mute);
    void set_loop(bool loop);
    void set_volume(float volume);

    static Tessel::SceneObject* pool() { return _pool.Get(); }
    Tessel::AudioSource* channel() const { return _channel.Get(); }

protected:
    void _OK() override;

private:
    /// The base item's disposal (cancel, give the reference back); with ForceDispose the item is
    /// destroyed as well when that reference was the last one.
    void LetGo(bool forceRelease);

    static inline Tessel::Ref<Tessel::SceneObject> _pool, _music, _soundFx;
    Tessel::Ref<Tessel::AudioSource> _channel;
    Tessel::Ref<Tessel::AudioClip> _clip;
    bool _playAfterLoad = true;
    bool _forceDispose = false;
};

void DescribeAudioItem(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
