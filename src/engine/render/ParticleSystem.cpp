/*
 * Simulates particles on the CPU and draws them as quads that face the camera. Each Update passes
 * the frame time to Simulate, which ages and moves the living particles, removes the expired ones
 * and then emits new ones through Emit. Particles are kept in world space, so moving the emitter
 * affects only those still to come. `_time` is the position in the run and `_owed` the fraction of
 * a particle carried between steps.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Random.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

// Averages the axes' sizes into one factor for speed and size; absolute values keep a mirrored
// axis from cancelling another, so (2, 2, -5) gives 3.
float Scale(const Transform& t) {
    const Vector3 s = t.lossyScale();
    return (std::abs(s.x) + std::abs(s.y) + std::abs(s.z)) / 3;
}

}  // namespace

void ParticleSystem::Awake() {
    // Without a material of its own a system is drawn in its particles' colours, over what is solid.
    static Ref<Material> plain;
    // One material is shared by all systems without their own, so a change to it shows in each of
    // them. If the shader is not found, `plain` stays empty and a later Awake tries again.
    if (!plain && Shader::Find("Unlit/Color")) {
        plain = Object::New<Material>(Shader::Find("Unlit/Color"));
        plain->set_renderQueue(3000);
    }
    if (!sharedMaterial()) set_sharedMaterial(plain.Get());
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    // A paused system is still `_playing`, so Play resumes it where it was. The clock restarts
    // after a Stop, or once a system that does not loop has passed its duration. Living particles
    // are kept either way.
    if (!_playing || (!loop && _time >= duration)) {
        _time = 0;
        _owed = 0;
    }
    _playing = true;
    _paused = false;
}

// Ends emission but keeps the particles, which Simulate goes on ageing and moving; Clear is what
// removes them.
void ParticleSystem::Stop() {
    _playing = false;
    _paused = false;
}

void ParticleSystem::Pause() {
    if (_playing) _paused = true;
}

void ParticleSystem::Clear() {
    _particles.clear();
}

// Works whether or not the system is playing. It stops quietly at Capacity(), and a count of zero
// or less adds nothing.
void ParticleSystem::Emit(std::int32_t count) {
    const Transform& t = *transform();
    const float scale = Scale(t);
    Random& random = Random::Instance();
    const Vector3 forward = t.forward(), up = t.up(), right = t.right();
    const float cone = std::clamp(spread, 0.0f, 180.0f) * Mathf::Deg2Rad;
    for (std::int32_t i = 0; i < count && static_cast<std::int32_t>(_particles.size()) < Capacity(); ++i) {
        // Evenly over the cone's cap: the cosine of the angle from forward is uniform.
        const float cosine = 1 - random.value() * (1 - std::cos(cone));
        const float sine = std::sqrt(std::max(0.0f, 1 - cosine * cosine));
        const float around = random.Range(0.0f, 2 * Mathf::PI);
        const Vector3 direction = forward * cosine + (right * std::cos(around) + up * std::sin(around)) * sine;
        // The minimum lifetime keeps Draw from dividing by zero for a lifetime of 0 or less.
        _particles.push_back(
            {t.position(), direction * (speed * scale), 0, std::max(lifetime, 1e-4f), size * scale, color});
    }
}

void ParticleSystem::Simulate(float seconds) {
    // Written as !(seconds > 0) so that NaN is turned away too.
    if (!(seconds > 0) || !std::isfinite(seconds) || _paused) return;
    const Vector3 gravity(0, -9.81f * gravityScale, 0);
    for (Particle& p : _particles) {
        p.age += seconds;
        // Velocity changes before position, so the step length matters: one 1 s step from rest at
        // gravityScale 1 falls 9.81, two 0.5 s steps about 7.36.
        p.velocity = p.velocity + gravity * seconds;
        p.position = p.position + p.velocity * seconds;
    }
    // Expired particles go before new ones are emitted, which frees room under Capacity() and lets
    // new ones start at age 0.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (isEmitting()) {
        // A run that does not loop emits only for the part of the step before its end: at 0.9 of 1
        // s, a 0.25 s step counts as 0.1 s, or 5 particles at a rate of 50.
        const float emitting = loop ? seconds : std::min(seconds, duration - _time);
        _owed += std::max(0.0f, emitRate) * emitting;
        if (!std::isfinite(_owed)) _owed = 0;  // a rate or duration that is not a number emits nothing
        // The fraction is carried on: at a rate of 10, a 0.05 s step owes 0.5 and emits none, and
        // the next reaches 1 and emits one. Capping before the cast keeps a huge float from
        // overflowing the integer.
        const auto whole = static_cast<std::int32_t>(std::min(_owed, static_cast<float>(Capacity())));
        _owed -= static_cast<float>(whole);
        Emit(whole);
    }
    if (!_playing) return;
    _time += seconds;
    // Waits for the last particle, so a finished run still counts as playing while any are
    // visible.
    if (!loop && _time >= duration && _particles.empty()) _playing = false;  // played out
}

void ParticleSystem::Update() {
    Simulate(Clock::Instance().deltaTime());
}

std::vector<Vector3> ParticleSystem::GetParticlePositions() const {
    std::vector<Vector3> out;
    out.reserve(_particles.size());
    for (const Particle& p : _particles) out.push_back(p.position);
    return out;
}

Bounds ParticleSystem::bounds() const {
    if (_particles.empty()) return Renderer::bounds();
    // Starts from a particle so that the origin is not drawn into the box.
    Bounds b{_particles.front().position, {}};
    for (const Particle& p : _particles) {
        b.Encapsulate(p.position - Vector3(p.size, p.size, p.size) * 0.5f);
        b.Encapsulate(p.position + Vector3(p.size, p.size, p.size) * 0.5f);
    }
    return b;
}

void ParticleSystem::Draw(const Camera& camera, const Matrix4x4& viewProjection) {
    Material* material = sharedMaterial();
    if (_particles.empty() || !material) return;
    const Transform& eye = *camera.transform();
    // The camera's own axes span each quad, which turns it to face the view.
    const Vector3 right = eye.right(), up = eye.up();
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(_particles.size() * 4);
    indices.reserve(_particles.size() * 6);
    for (const Particle& p : _particles) {
        const float h = p.size / 2;
        Color c = p.color;
        // Fades evenly with age: 1 s into a 4 s life leaves 0.75 of the alpha. Simulate has
        // removed anything with age >= lifetime, so the factor stays above 0.
        c.a *= 1 - p.age / p.lifetime;
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({p.position - right * h - up * h, c, {0, 0}});
        vertices.push_back({p.position + right * h - up * h, c, {1, 0}});
        vertices.push_back({p.position + right * h + up * h, c, {1, 1}});
        vertices.push_back({p.position - right * h + up * h, c, {0, 1}});
        // Two triangles share the diagonal from the first corner to the third; the second
        // particle, with base 4, gives 4, 5, 6 and 4, 6, 7.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Gpu::Instance().Draw(vertices, indices, *material, nullptr, viewProjection);
}

// The state entries are registered with a getter alone, so they can be read but not set by name.
void DescribeParticleSystem(TypeRegistry& types) {
    DescribeComponent<ParticleSystem>(types, "Tessel.ParticleSystem")
        .Base<Renderer>()
        .Field<&ParticleSystem::duration>("duration")
        .Field<&ParticleSystem::loop>("loop")
        .Field<&ParticleSystem::playOnAwake>("playOnAwake")
        .Field<&ParticleSystem::lifetime>("lifetime")
        .Field<&ParticleSystem::speed>("speed")
        .Field<&ParticleSystem::size>("size")
        .Field<&ParticleSystem::color>("color")
        .Field<&ParticleSystem::emitRate>("emitRate")
        .Field<&ParticleSystem::spread>("spread")
        .Field<&ParticleSystem::gravityScale>("gravityScale")
        .Field<&ParticleSystem::maxParticles>("maxParticles")
        .Method<&ParticleSystem::Play>("Play")
        .Method<&ParticleSystem::Stop>("Stop")
        .Method<&ParticleSystem::Pause>("Pause")
        .Method<&ParticleSystem::Clear>("Clear")
        .Method<&ParticleSystem::Emit>("Emit")
        .Method<&ParticleSystem::Simulate>("Simulate")
        .Property<&ParticleSystem::isPlaying>("isPlaying")
        .Property<&ParticleSystem::isPaused>("isPaused")
        .Property<&ParticleSystem::isStopped>("isStopped")
        .Property<&ParticleSystem::isEmitting>("isEmitting")
        .Property<&ParticleSystem::particleCount>("particleCount")
        .Property<&ParticleSystem::time>("time");
}

}  // namespace Tessel
