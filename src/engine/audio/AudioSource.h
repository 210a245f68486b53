#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace Tessel {

struct AudioVoice;
class TypeRegistry;

/// Plays a clip into the mix. Sound is two-dimensional: `spatialBlend` and `dopplerLevel`
/// are kept for scripts and do not change what is heard. Disabling the source stops it; with
/// `playOnAwake` enabling plays it again. Main thread only.
class AudioSource : public Component {
public:
    AudioSource();

    AudioClip* clip() const { return _clip.Get(); }
    /// Stops what was playing.
    void set_clip(AudioClip* clip);
    bool playOnAwake = true;
    bool loop() const;
    void set_loop(bool loop);
    bool mute() const;
    void set_mute(bool mute);
    float volume() const;
    /// Clamped to 0..1.
    void set_volume(float volume);
    float pitch() const;
    void set_pitch(float pitch);
    float spatialBlend = 1;
    float dopplerLevel = 1;

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    /// Playing and not paused.
    bool isPlaying() const;
    /// Seconds into the clip.
    float time() const;
    void set_time(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnDestroyObject() override;

private:
    friend void DescribeAudioSource(TypeRegistry& types);
    Ref<AudioClip> _clip;
    std::shared_ptr<AudioVoice> _voice;
    // The settings as stored in templates and copies; the voice, which the mixer reads, gets them
    // when the source wakes and whenever they are set.
    bool _loop = false, _mute = false;
    float _volume = 1, _pitch = 1;
};

/// Hears the mix: without an enabled listener all is silent. `volume` and `pause` act on all sound.
class AudioListener : public Component {
public:
    static float volume();
    static void set_volume(float v);
    static bool pause();
    static void set_pause(bool p);

    void OnEnable() override;
    void OnDisable() override;
};

void DescribeAudioSource(TypeRegistry& types);

}  // namespace Tessel
