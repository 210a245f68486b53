#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/reflect/Object.h"
#include "game/flag/AvatarInfo.h"
#include "world/duck/DuckClient.h"

namespace Tessel {
class Animator;
class Material;
class Renderer;
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {
class DuckMat;
class DuckResult;
}  // namespace Vesk::VeskEngine::Game

namespace MMO::SC::Flag {

/// One part of a character: a model copy and its material, each loaded through the pooled loader
/// and put together when the view assembles. It chooses the variant of the material the model wears
/// (the loaded material, a private copy, a copy under another shader, or the bright flash variant),
/// keeps integer material overrides across a change of model, and undoes all it did to a model and
/// a material before they go back to the loader, overrides included, so that a shared material is
/// never left changed for other characters. Each ReadyToWork is answered by exactly one OK to the
/// view. Owned by a view, pooled by SCVMgr; the view is held weakly. Main thread only.
class AvatarFlag : public Vesk::VeskEngine::Game::ILoad, public std::enable_shared_from_this<AvatarFlag> {
public:
    std::shared_ptr<AvatarFlag> SetInfo(const std::shared_ptr<Vesk::VeskEngine::Game::ILen>& iLen,
                                        const std::shared_ptr<Vesk::VeskEngine::Game::ILoad>& iLoad);

    bool load() const { return _load; }
    bool done() const { return _done; }
    Tessel::SceneObject* model() const { return _model.Get(); }
    Tessel::Animator* anim() const { return _anim.Get(); }
    Tessel::Material* mat() const { return _mat.Get(); }
    Tessel::Renderer* render() const { return _render.Get(); }
    /// The model changes in this cycle.
    bool modelLoad() const;
    /// Set up and not given back yet.
    bool live() const { return _modelDr != nullptr; }
    float height() const { return _height; }
    void set_height(float value) { _height = value; }
    float radius() const { return _radius; }
    void set_radius(float value) { _radius = value; }

    /// Starts a load cycle for a model id and a material id (0 = none). Raises, starting nothing,
    /// for an id that is not registered.
    void ReadyToWork(std::int32_t modelIndex, std::int32_t matIndex);
    void OK() override;
    void Crash(const std::string& log) override;
    /// Takes off what the part did to its model when the part changes in this cycle.
    void Knock();
    /// Puts the new model and material together.
    void Combine();
    /// Takes the size the model's AvatarInfo holds, when there is one and a renderer.
    void CalcSize();
    /// Chooses the material variant: `shader` is a string-registry id of a shader name, 0 for the
    /// material's own; `shared` false takes a private copy; `flash` wins over both.
    void SetShader(std::int32_t shader, bool shared = true, bool flash = false);
    /// Sets an integer material property, now and on every later material of the part.
    void SetInt(const std::string& name, std::int32_t value);
    /// Fades the model out: after `delay` seconds it wears `shader` on a private copy and fades over
    /// `time` seconds.
    void SetBurn(std::int32_t shader, float time, float delay);
    /// Empties the part; it stays owned and usable.
    void Dispose();
    /// Gives everything back and returns the part to its pool.
    void Del();

private:
    void _Knock();
    void CheckDone();
    /// The variant of the current choice from the material's variant store.
    Tessel::Material* ChooseMaterial() const;
    void RestoreOverrides() const;
    /// Takes each override's value to restore from the current material, then sets the override.
    void ApplyOverrides();
    void Fail(const std::string& message, const std::string& path);

    std::weak_ptr<Vesk::VeskEngine::Game::ILoad> _iLoad;
    std::shared_ptr<Vesk::VeskEngine::Game::DuckResult> _modelDr;
    std::shared_ptr<Vesk::VeskEngine::Game::DuckResult> _matDr;
    bool _loading = false;
    bool _load = false;
    bool _done = false;
    std::int32_t _num = 2;
    std::int32_t _count = 0;
    Tessel::Ref<Tessel::SceneObject> _model;
    Tessel::Ref<Tessel::Renderer> _render;
    Tessel::Ref<Tessel::Animator> _anim;
    Tessel::Ref<Tessel::Material> _mat;
    std::shared_ptr<Vesk::VeskEngine::Game::DuckMat> _duckMat;  // the variant store `_mat` came from
    float _height = 0;
    float _radius = 0;
    std::int32_t _shader = 0;
    bool _shared = true;
    bool _flash = false;
    std::map<std::string, MatValue> _setShaderIntList;
};

void DescribeAvatarFlag(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
