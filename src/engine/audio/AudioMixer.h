#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace Tessel {

/// One playing sound, as the mixer sees it. Changed only under the mixer's lock.
struct AudioVoice {
    std::shared_ptr<const std::vector<float>> samples;
    std::int32_t channels = 1, frequency = 44100;
    double position = 0;  // frames into the clip
    float volume = 1, pitch = 1;
    bool loop = false, mute = false, playing = false, paused = false;
};

/// Mixes every playing voice into stereo floats at 44.1 kHz for the sound device, or for whoever
/// pulls. With no device open, the frame loop moves the voices on by each frame's time and the game
/// runs silently. Nothing is heard without an enabled listener. Voices are made and changed on the
/// main thread; the device pulls on its own thread, under the lock.
class AudioMixer {
public:
    static constexpr std::int32_t Frequency = 44100;

    static AudioMixer& Instance();

    /// Fills `stereo` (left, right, left, ...) with the next frames of the mix.
    void Mix(std::span<float> stereo);
    /// Opens the default sound device; false, and silence, when there is none.
    bool OpenDevice();
    void CloseDevice();
    bool deviceOpen() const { return _device != 0; }

    std::shared_ptr<AudioVoice> NewVoice();
    void Forget(const std::shared_ptr<AudioVoice>& voice);
    std::unique_lock<std::mutex> Lock() { return std::unique_lock(_lock); }

    // The listener's state: how many are enabled, their volume, and a pause of all sound.
    void AddListener(int change);
    float listenerVolume = 1;
    bool listenerPaused = false;

private:
    AudioMixer();
    void MixLocked(std::span<float> stereo);
    void AdvanceSilently();

    std::mutex _lock;
    std::vector<std::shared_ptr<AudioVoice>> _voices;
    std::vector<float> _scratch;
    std::uint32_t _device = 0;
    int _listeners = 0;
};

}  // namespace Tessel
