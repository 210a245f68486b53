/*
 * Lets a component control one mixer voice, and lets listeners control the mix as a whole. Each
 * source gets its voice when constructed and gives it up when destroyed; in between, its methods
 * change the voice under the mixer's lock, because the device's thread may be reading it. Settings
 * live twice, in the source's own fields and in the voice, and Awake brings the two into line. The
 * mixer writes back too: it moves the position and clears `playing` at the end of a clip.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

AudioSource::AudioSource() : _voice(AudioMixer::Instance().NewVoice()) {}

void AudioSource::OnDestroyObject() {
    // The mixer holds its own reference to the voice, so without this it would go on playing after
    // the source is gone.
    AudioMixer::Instance().Forget(_voice);
    Component::OnDestroyObject();
}

void AudioSource::set_clip(AudioClip* clip) {
    // All fields change under one lock, so the mixer cannot pair the new samples with the old
    // channel count or position. The voice shares the sample data and does not need the clip
    // object while mixing.
    auto lock = AudioMixer::Instance().Lock();
    _clip = clip;
    _voice->playing = false;
    _voice->paused = false;
    _voice->position = 0;
    _voice->samples = clip ? clip->data() : nullptr;
    _voice->channels = clip ? clip->channels() : 1;
    _voice->frequency = clip ? clip->frequency() : AudioMixer::Frequency;
}

bool AudioSource::loop() const {
    auto lock = AudioMixer::Instance().Lock();
    return _voice->loop;
}
void AudioSource::set_loop(bool loop) {
    auto lock = AudioMixer::Instance().Lock();
    _voice->loop = _loop = loop;
}
bool AudioSource::mute() const {
    auto lock = AudioMixer::Instance().Lock();
    return _voice->mute;
}
void AudioSource::set_mute(bool mute) {
    auto lock = AudioMixer::Instance().Lock();
    _voice->mute = _mute = mute;
}
float AudioSource::volume() const {
    auto lock = AudioMixer::Instance().Lock();
    return _voice->volume;
}
void AudioSource::set_volume(float volume) {
    auto lock = AudioMixer::Instance().Lock();
    // NaN needs its own case because clamp would let it through, and it would then spread into
    // every sample of the mix.
    _voice->volume = _volume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0f, 1.0f);
}
float AudioSource::pitch() const {
    auto lock = AudioMixer::Instance().Lock();
    return _voice->pitch;
}
void AudioSource::set_pitch(float pitch) {
    auto lock = AudioMixer::Instance().Lock();
    // The lower bound of 0 means that sound cannot run backwards; at 0 the voice stands still but
    // still counts as playing.
    _voice->pitch = _pitch = std::isnan(pitch) ? 1 : std::clamp(pitch, 0.0f, 3.0f);
}

void AudioSource::Play() {
    // Does nothing on a disabled source or one without a clip. Otherwise it starts from the
    // beginning, even when the clip is already playing or paused.
    if (!isActiveAndEnabled() || !_clip) return;
    auto lock = AudioMixer::Instance().Lock();
    _voice->playing = true;
    _voice->paused = false;
    _voice->position = 0;
}

void AudioSource::Pause() {
    auto lock = AudioMixer::Instance().Lock();
    // Only a playing voice can be paused, so a pause on a stopped source leaves nothing behind for
    // a later Play.
    if (_voice->playing) _voice->paused = true;
}

void AudioSource::UnPause() {
    auto lock = AudioMixer::Instance().Lock();
    // Goes on from the kept position. A stopped voice stays stopped, since `playing` is not
    // touched.
    _voice->paused = false;
}

void AudioSource::Stop() {
    auto lock = AudioMixer::Instance().Lock();
    _voice->playing = false;
    _voice->paused = false;
    _voice->position = 0;
}

bool AudioSource::isPlaying() const {
    auto lock = AudioMixer::Instance().Lock();
    // Also turns false by itself when a clip that does not loop reaches its end in the mixer.
    return _voice->playing && !_voice->paused;
}

float AudioSource::time() const {
    auto lock = AudioMixer::Instance().Lock();
    // The position counts clip frames, not output frames, so pitch does not enter: frame 22050 of
    // a 44100 Hz clip is 0.5 s.
    return static_cast<float>(_voice->position / _voice->frequency);
}

void AudioSource::set_time(float seconds) {
    auto lock = AudioMixer::Instance().Lock();
    const std::size_t frames =
        _voice->samples ? _voice->samples->size() / static_cast<std::size_t>(_voice->channels) : 0;
    // Seeking to 3 s in a 2 s clip at 44100 Hz lands on frame 88200, its end; the next mix of a
    // playing voice then wraps or stops it. Without samples the position is 0. Seeking does not
    // start or stop playback.
    _voice->position = std::clamp(static_cast<double>(seconds) * _voice->frequency, 0.0, static_cast<double>(frames));
}

void AudioSource::Awake() {
    // Each setter takes the lock itself, so none may be held here.
    set_loop(_loop);
    set_mute(_mute);
    set_volume(_volume);  // checked again: stored values are not checked on their way in
    set_pitch(_pitch);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

float AudioListener::volume() {
    return AudioMixer::Instance().listenerVolume;
}
void AudioListener::set_volume(float v) {
    auto& mixer = AudioMixer::Instance();
    // The device's thread reads this value while mixing, so the write has to wait for the lock.
    auto lock = mixer.Lock();
    mixer.listenerVolume = std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f);
}
bool AudioListener::pause() {
    return AudioMixer::Instance().listenerPaused;
}
void AudioListener::set_pause(bool p) {
    auto& mixer = AudioMixer::Instance();
    auto lock = mixer.Lock();
    mixer.listenerPaused = p;
}
void AudioListener::OnEnable() {
    // Listeners are counted, so with two enabled, disabling one leaves the sound on.
    AudioMixer::Instance().AddListener(1);
}
void AudioListener::OnDisable() {
    AudioMixer::Instance().AddListener(-1);
}

void DescribeAudioSource(TypeRegistry& types) {
    // Loop, mute, volume and pitch are listed both as raw fields and as properties. Only the
    // property setters check the value and pass it to the voice; a raw field written alone has no
    // effect on the sound until Awake.
    DescribeComponent<AudioSource>(types, "Tessel.AudioSource")
        .Base<Component>()
        .Property<&AudioSource::clip, &AudioSource::set_clip>("clip")
        .Field<&AudioSource::_clip>("clip", Publish::No)
        .Field<&AudioSource::_loop>("loop", Publish::No)
        .Field<&AudioSource::_mute>("mute", Publish::No)
        .Field<&AudioSource::_volume>("volume", Publish::No)
        .Field<&AudioSource::_pitch>("pitch", Publish::No)
        .Field<&AudioSource::playOnAwake>("playOnAwake")
        .Property<&AudioSource::loop, &AudioSource::set_loop>("loop")
        .Property<&AudioSource::mute, &AudioSource::set_mute>("mute")
        .Property<&AudioSource::volume, &AudioSource::set_volume>("volume")
        .Property<&AudioSource::pitch, &AudioSource::set_pitch>("pitch")
        .Field<&AudioSource::spatialBlend>("spatialBlend")
        .Field<&AudioSource::dopplerLevel>("dopplerLevel")
        .Method<&AudioSource::Play>("Play")
        .Method<&AudioSource::Pause>("Pause")
        .Method<&AudioSource::UnPause>("UnPause")
        .Method<&AudioSource::Stop>("Stop")
        .Property<&AudioSource::isPlaying>("isPlaying")
        .Property<&AudioSource::time, &AudioSource::set_time>("time");
    DescribeComponent<AudioListener>(types, "Tessel.AudioListener")
        .Base<Component>()
        .StaticProperty<&AudioListener::volume, &AudioListener::set_volume>("volume")
        .StaticProperty<&AudioListener::pause, &AudioListener::set_pause>("pause");
}

}  // namespace Tessel
