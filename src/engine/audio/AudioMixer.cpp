/*
 * Adds up all playing voices into one stereo buffer and moves each voice's position on as it does
 * so. Two callers drive it: the sound device's callback through Mix, or, while no device is open,
 * the end-of-frame hook through AdvanceSilently, whose output is thrown away. Both take the one
 * mutex and then run MixLocked, so clips progress and end the same way with or without a device.
 */
#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/foundation/Maths.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"

namespace Tessel {

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::AudioMixer() {
    FrameLoop::Instance().AddHook(Stage::EndOfFrame, Delegate<void()>::FromLambda([this] { AdvanceSilently(); }));
}

std::shared_ptr<AudioVoice> AudioMixer::NewVoice() {
    auto voice = std::make_shared<AudioVoice>();
    auto lock = Lock();
    // The list shares ownership, so a voice stays in the mix until Forget removes it, even if its
    // maker has let go.
    _voices.push_back(voice);
    return voice;
}

void AudioMixer::Forget(const std::shared_ptr<AudioVoice>& voice) {
    auto lock = Lock();
    std::erase(_voices, voice);
}

void AudioMixer::AddListener(int change) {
    auto lock = Lock();
    _listeners = std::max(0, _listeners + change);
}

void AudioMixer::Mix(std::span<float> stereo) {
    auto lock = Lock();
    MixLocked(stereo);
}

// The caller must hold the lock. The mutex is not recursive, so code that already has it must call
// this and not Mix.
void AudioMixer::MixLocked(std::span<float> stereo) {
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    // A pause freezes every position. Having no listener differs: the gain is 0, but voices still
    // move on and finish.
    if (listenerPaused) return;
    const std::size_t frames = stereo.size() / 2;
    const float gain = _listeners > 0 ? listenerVolume : 0;
    for (const auto& v : _voices) {
        if (!v->playing || v->paused || !v->samples || v->samples->empty()) continue;
        const auto& s = *v->samples;
        const auto channels = static_cast<std::size_t>(v->channels);
        const std::size_t wholeFrames = s.size() / channels;
        const auto total = static_cast<double>(wholeFrames);
        // Clip frames per output frame: a 22050 Hz clip at pitch 1 steps by 0.5, and at pitch 2 by
        // 1. Pitch 0 holds the position still.
        const double step = static_cast<double>(v->frequency) / Frequency * std::max(0.0f, v->pitch);
        const float level = v->mute ? 0 : gain * v->volume;
        for (std::size_t f = 0; f < frames; ++f) {
            if (v->position >= total) {
                if (!v->loop) {
                    v->playing = false;
                    v->position = 0;
                    break;
                }
                // Keeps the overshoot, so a loop stays in time: position 100.5 in a clip of 100
                // frames goes on at 0.5.
                v->position = Mathf::Repeat(v->position, total);
            }
            auto i = static_cast<std::size_t>(v->position);
            auto frac = static_cast<float>(v->position - static_cast<double>(i));
            // The last frame blends towards the first when looping, which avoids a click at the
            // seam; otherwise it blends with itself.
            std::size_t next = i + 1 < static_cast<std::size_t>(total) ? i + 1 : (v->loop ? 0 : i);
            auto at = [&](std::size_t frame, std::size_t channel) {
                // A mono clip has its one channel read for both sides; channels past the second
                // are not heard.
                return s[frame * channels + std::min(channel, channels - 1)];
            };
            for (std::size_t c = 0; c < 2; ++c) {
                float a = at(i, c), b = at(next, c);
                // Linear interpolation between neighbouring frames: with a = 0.2, b = 0.6 and frac
                // = 0.5 it adds 0.4 times the level.
                stereo[2 * f + c] += (a + (b - a) * frac) * level;
            }
            v->position += step;
        }
    }
    // Clamped only after all voices are added, so a loud sum may still be brought down by a voice
    // of opposite sign.
    for (float& x : stereo) x = std::clamp(x, -1.0f, 1.0f);
}

void AudioMixer::AdvanceSilently() {
    if (_device) return;
    // A frame of 1/60 s gives 735 output frames.
    auto frames = static_cast<std::size_t>(std::lround(Clock::Instance().unscaledDeltaTime() * Frequency));
    if (frames == 0) return;
    auto lock = Lock();
    _scratch.resize(2 * frames);
    MixLocked(_scratch);
}

bool AudioMixer::OpenDevice() {
    if (_device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = Frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.userdata = this;
    want.callback = [](void* self, Uint8* stream, int bytes) {
        static_cast<AudioMixer*>(self)->Mix(
            {reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)});
    };
    // With no changes allowed, SDL converts to the device's own format, so the callback can rely
    // on stereo floats at Frequency.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!_device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; this starts the callbacks.
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void AudioMixer::CloseDevice() {
    if (!_device) return;
    // Must be called without the mixer's lock: closing waits for the device's thread, which may be
    // waiting for that lock in Mix.
    SDL_CloseAudioDevice(_device);
    _device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace Tessel
