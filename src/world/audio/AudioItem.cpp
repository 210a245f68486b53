/*
 * Plays clips through audio sources that sit on two shared scene objects, one for music and one
 * for effects, under a common pool object. Init has to run before a channel is made, because the
 * constructor adds its source to one of those objects. Play lets the old resource go and starts a
 * load; _OK then puts the loaded clip on the source and starts it if wanted. The methods that
 * touch the source look at _channel first, so a channel without one passes through them unharmed.
 */
#include "world/audio/AudioItem.h"

#include "base/VLogger.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"

namespace Vesk::VeskEngine::Game {

using Base::ResManager;
using Base::VLogger;
using Tessel::AudioSource;
using Tessel::SceneObject;

namespace {

// An object already in the slot is reused, so calling Init again does not make a second pool.
SceneObject* MakeIfMissing(Tessel::Ref<SceneObject>& slot, const char* name) {
    if (!slot) slot = SceneObject::Create(name);
    return slot.Get();
}

}  // namespace

void AudioItem::Init() {
    SceneObject* pool = MakeIfMissing(_pool, "AudioPool");
    for (auto* shared : {MakeIfMissing(_music, "Music"), MakeIfMissing(_soundFx, "SoundFx")}) {
        // Position and scale are written after the parent is set, so these values stand whatever
        // the change of parent did to them.
        shared->transform()->SetParent(pool->transform(), true);
        shared->transform()->set_position({0, 0, 0});
        shared->transform()->set_localScale({1, 1, 1});
    }
    pool->AddComponent<Tessel::AudioListener>();
    SceneObject::DontDestroyOnLoad(pool);
}

AudioItem::AudioItem(std::int32_t channelType) : LoadGoItem({}, {}, {}, {}) {
    SceneObject* shared = nullptr;
    // 1 and 2 pick a shared object. Another number, such as 3, leaves null, and so does a valid
    // kind before Init has run; both end in the error below.
    if (channelType == static_cast<std::int32_t>(ChannelType::Music)) shared = _music.Get();
    if (channelType == static_cast<std::int32_t>(ChannelType::SoundFx)) shared = _soundFx.Get();
    if (!shared) {
        VLogger::Error(Tessel::Format("没有对应的Channel类型：{0}", {channelType}));
        return;
    }
    // Each channel has its own source on the shared object, so channels of one kind can play side
    // by side and Dispose removes just this one.
    _channel = shared->AddComponent<AudioSource>();
    ResetChannelSetting();
}

void AudioItem::ResetChannelSetting() {
    AudioSource* source = _channel.Get();
    if (!source) return;
    source->playOnAwake = false;
    source->set_loop(false);
    source->spatialBlend = 0;
    source->set_volume(0);
    source->dopplerLevel = 0;
}

void AudioItem::SetChannelVo(bool playAfterLoad, float volume, bool isLoop) {
    // Read in _OK, so a change made while a clip is loading still counts for that clip.
    _playAfterLoad = playAfterLoad;
    if (AudioSource* source = _channel.Get()) {
        source->set_volume(volume);
        source->set_loop(isLoop);
    }
}

void AudioItem::LetGo(bool forceRelease) {
    if (forceRelease && _item) {
        // The manager gives this channel's reference back and destroys the item only at count 0, so
        // a clip that another channel still plays stays loaded.
        auto item = std::move(_item);
        // Emptied before the base disposal, which gives a held reference back; DelRes below does
        // that for this item, and it must happen once.
        _item = nullptr;
        _ok = false;
        LoadGoItem::Dispose();
        ResManager::Instance().DelRes(item);
        return;
    }
    LoadGoItem::Dispose();
}

void AudioItem::Play(const std::string& clipPath) {
    if (clipPath.empty()) return;
    _clip = nullptr;
    // Playing the same path again takes the plain disposal, so the resource about to be loaded is
    // not destroyed first. With ForceDispose, going from one path to another forces the release.
    LetGo(_forceDispose && !_path.empty() && _path != clipPath);
    // LetGo has just run the base disposal, and this channel is to be used again.
    _isDispose = false;
    _path = clipPath;
    StartLoad();
}

void AudioItem::_OK() {
    // The cast gives null when the resource is not an audio clip; the source then keeps the clip
    // it had and nothing starts.
    _clip = dynamic_cast<Tessel::AudioClip*>(GetRes());
    AudioSource* source = _channel.Get();
    if (!_clip || !source) return;
    source->set_clip(_clip.Get());
    if (_playAfterLoad) source->Play();
}

void AudioItem::Dispose() {
    _clip = nullptr;
    // The source goes before the resource does, so it no longer uses a clip that LetGo may
    // destroy.
    if (AudioSource* source = _channel.Get()) Tessel::Object::DestroyImmediate(source);
    _channel = nullptr;
    LetGo(_forceDispose && !_path.empty());
}

void AudioItem::Replay() {
    if (AudioSource* source = _channel.Get()) {
        source->Stop();
        source->Play();
    }
}

void AudioItem::Stop() {
    if (AudioSource* source = _channel.Get()) source->Stop();
}

bool AudioItem::isPlaying() const {
    AudioSource* source = _channel.Get();
    return source && source->isPlaying();
}

void AudioItem::set_pause(bool pause) {
    AudioSource* source = _channel.Get();
    if (!source) return;
    if (pause)
        source->Pause();
    else
        source->UnPause();
}

void AudioItem::set_mute(bool mute) {
    if (AudioSource* source = _channel.Get()) source->set_mute(mute);
}

void AudioItem::set_loop(bool loop) {
    if (AudioSource* source = _channel.Get()) source->set_loop(loop);
}

void AudioItem::set_volume(float volume) {
    if (AudioSource* source = _channel.Get()) source->set_volume(volume);
}

void DescribeAudioItem(Tessel::TypeRegistry& types) {
    types.Enum<ChannelType>("Vesk.VeskEngine.Game.ChannelType")
        .Value("Music", ChannelType::Music)
        .Value("SoundFx", ChannelType::SoundFx);
    // pause, mute, loop and volume are written by scripts only; a read gives nil.
    constexpr auto none = [](const AudioItem&) { return std::optional<bool>(); };
    // The same as `none`, with the float type that volume's setter takes.
    constexpr auto noVolume = [](const AudioItem&) { return std::optional<float>(); };
    types.Class<AudioItem>("Vesk.VeskEngine.Game.AudioItem")
        .Base<LoadGoItem>()
        .Function<&AudioItem::Init>("Init")
        .Constructor<std::int32_t>()
        .Method<&AudioItem::Dispose>("Dispose")
        .Method<&AudioItem::ResetChannelSetting>("ResetChannelSetting")
        .Method<&AudioItem::SetChannelVo>("SetChannelVo")
        .Method<&AudioItem::Play>("Play")
        .Method<&AudioItem::Replay>("Replay")
        .Method<&AudioItem::Stop>("Stop")
        .Property<&AudioItem::clip, &AudioItem::set_clip>("clip")
        .Property<&AudioItem::ForceDispose, &AudioItem::set_ForceDispose>("ForceDispose")
        .Property<&AudioItem::isPlaying>("isPlaying")
        .Property<&AudioItem::isLoading>("isLoading")
        .Property<none, &AudioItem::set_pause>("pause")
        .Property<none, &AudioItem::set_mute>("mute")
        .Property<none, &AudioItem::set_loop>("loop")
        .Property<noVolume, &AudioItem::set_volume>("volume");
}

}  // namespace Vesk::VeskEngine::Game
