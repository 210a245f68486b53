#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace Tessel {

/// A plain particle system: while playing it emits `emitRate` particles a second from its
/// object's place, each flying off within `spread` degrees of the object's forward at
/// `speed`, pulled down by `gravityScale` times 9.81, and gone after `lifetime`
/// seconds; one that does not loop stops emitting after `duration`. Particles live in world space
/// and are drawn as squares that face the camera, fading from `color` to clear. The object's
/// scale scales the speed and size of new particles, so that scaling the object scales the effect.
/// Stop() ends the emission and lets the living particles run out; Clear() removes them. Times
/// are the engine's scaled frame times. With no material of its own it gets a plain one, drawn
/// after what is solid. Main thread only.
class ParticleSystem : public Renderer {
public:
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float lifetime = 5, speed = 5, size = 1;
    Color color = Color::white();
    float emitRate = 10;
    float spread = 25;
    float gravityScale = 0;
    /// At most 100,000 live at once, whatever this says.
    std::int32_t maxParticles = 1000;

    void Play();
    void Stop();
    void Pause();
    void Clear();
    /// Emits `count` particles now, playing or not.
    void Emit(std::int32_t count);
    bool isPlaying() const { return _playing; }
    bool isPaused() const { return _paused; }
    /// Neither emitting nor holding particles.
    bool isStopped() const { return !_playing && _particles.empty(); }
    bool isEmitting() const { return _playing && !_paused && (loop || _time < duration); }
    std::int32_t particleCount() const { return static_cast<std::int32_t>(_particles.size()); }
    /// Seconds since Play.
    float time() const { return _time; }
    /// Advances by `seconds` as frames do.
    void Simulate(float seconds);
    /// Where each living particle is, for tests and tools.
    std::vector<Vector3> GetParticlePositions() const;

    Bounds bounds() const override;
    void Draw(const Camera& camera, const Matrix4x4& viewProjection) override;
    void Awake() override;
    void Update() override;

private:
    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1, size = 1;
        Color color;
    };
    std::int32_t Capacity() const { return std::clamp(maxParticles, 0, 100000); }
    std::vector<Particle> _particles;
    float _time = 0, _owed = 0;
    bool _playing = false, _paused = false;
};

void DescribeParticleSystem(TypeRegistry& types);

}  // namespace Tessel
