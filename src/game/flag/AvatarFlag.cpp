/*
 * Dresses one character part: a model and a material load side by side and are then joined on the
 * model's renderer. A cycle runs from ReadyToWork through one OK per load result to the view's OK,
 * then Knock strips the old pair and Combine fits the new one. Knock has to come before Combine,
 * because Combine clears the `_loading` flag that both of them test. The variant choice and the
 * integer overrides outlive a cycle and are applied again to the next material. Knock, Dispose and
 * Del share the teardown in _Knock.
 */
#include "game/flag/AvatarFlag.h"

#include "base/VLogger.h"
#include "engine/animation/Animator.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/foundation/Numeric.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/flag/BurnPro.h"
#include "game/flag/DisappearPro.h"
#include "game/sc/SCV.h"
#include "game/sc/SCVMgr.h"
#include "luahost/StrForNH.h"
#include "world/duck/DuckDefine.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/duck/DuckMat.h"
#include "world/duck/DuckResult.h"
#include "world/duck/DuckUtils.h"

namespace MMO::SC::Flag {

using Tessel::Material;
using Tessel::Object;
using Tessel::SceneObject;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::DuckDefine;
using Vesk::VeskEngine::Game::DuckLoadMgr;
using Vesk::VeskEngine::Game::DuckUtils;

namespace {

// A missing material or property reads as 0, so SetInt can record an override before there is a
// material; ApplyOverrides later replaces that 0 with the material's own value.
std::int32_t IntOf(const Material* m, const std::string& name) {
    return m && m->HasProperty(name) ? Tessel::SaturateCast<std::int32_t>(m->GetFloat(name)) : 0;
}

/// The local bounds of what a renderer draws, when it is a kind that is measured.
std::optional<Tessel::Bounds> LocalBounds(Tessel::Renderer* render) {
    if (auto* skin = dynamic_cast<Tessel::SkinnedMeshRenderer*>(render))
        return Object::IsAlive(skin->sharedMesh()) ? std::optional(skin->sharedMesh()->bounds()) : std::nullopt;
    if (dynamic_cast<Tessel::MeshRenderer*>(render)) {
        auto* filter = render->sceneObject()->GetComponent<Tessel::MeshFilter>();
        if (filter && Object::IsAlive(filter->sharedMesh())) return filter->sharedMesh()->bounds();
    }
    // Other kinds of renderer are not measured, and their AvatarInfo keeps a height and radius of
    // 0.
    return std::nullopt;
}

void Measure(AvatarInfo& info, Tessel::Renderer* render) {
    const auto bounds = LocalBounds(render);
    if (!bounds) return;
    const Tessel::Transform* tr = render->transform();
    // Rotation can turn extents negative, hence the absolute values below. Half extents (0.3, 0.9,
    // 0.4) with no rotation and a scale of 2 give (0.6, 1.8, 0.8): a height of 3.6, the full span,
    // and a radius of 0.8, the larger horizontal half.
    const Tessel::Vector3 turned = tr->localRotation() * bounds->extents();
    const Tessel::Vector3 scale = tr->localScale();
    const Tessel::Vector3 e{turned.x * scale.x, turned.y * scale.y, turned.z * scale.z};
    info.height = 2 * std::abs(e.y);
    info.radius = std::max(std::abs(e.x), std::abs(e.z));
}

}  // namespace

std::shared_ptr<AvatarFlag> AvatarFlag::SetInfo(const std::shared_ptr<Vesk::VeskEngine::Game::ILen>& iLen,
                                                const std::shared_ptr<Vesk::VeskEngine::Game::ILoad>& iLoad) {
    const auto& loader = DuckLoadMgr::Instance();
    // Thrown before any member changes, so a failed call leaves the part as it was.
    if (!loader || loader->destroyed()) throw Tessel::Error("an avatar part needs the pooled loader");
    if (_modelDr) _modelDr->Del();
    if (_matDr) _matDr->Del();
    _iLoad = iLoad;
    _modelDr = loader->GenDuckResult(iLen, shared_from_this(), DuckDefine::ResType_Normal, {});
    _matDr = loader->GenDuckResult(iLen, shared_from_this(), DuckDefine::ResType_Normal, {});
    _loading = _load = _done = false;
    _count = 0;
    _num = 2;
    _shader = 0;
    _shared = true;
    _flash = false;
    return shared_from_this();
}

bool AvatarFlag::modelLoad() const {
    return _modelDr && _modelDr->load();
}

void AvatarFlag::ReadyToWork(std::int32_t modelIndex, std::int32_t matIndex) {
    if (!_modelDr || !_matDr) throw Tessel::Error("the avatar part has been given back to its pool");
    SC::SCV::CheckResId(modelIndex);
    SC::SCV::CheckResId(matIndex);
    // `_loading` stays off while both loads start, so an OK arriving during those calls is only
    // counted. If both arrive then, `_count` is already 2 and the CheckDone at the end reports
    // once; if only one does, the later OK raises the count from 1 to 2 and reports.
    _loading = false;
    _done = false;
    _count = 0;
    _modelDr->ReadyToWork(modelIndex);
    _matDr->ReadyToWork(matIndex);
    _loading = true;
    // One changed id is enough, since Knock and Combine treat model and material as a pair.
    _load = _modelDr->load() || _matDr->load();
    CheckDone();
}

void AvatarFlag::OK() {
    ++_count;
    CheckDone();
}

void AvatarFlag::CheckDone() {
    if (!_loading || _count != _num) return;
    _done = true;
    if (auto view = _iLoad.lock()) view->OK();
}

void AvatarFlag::Crash(const std::string& log) {
    if (auto view = _iLoad.lock()) view->Crash(log);
}

void AvatarFlag::Knock() {
    if (_load && _loading) _Knock();
}

void AvatarFlag::RestoreOverrides() const {
    if (!_mat) return;
    for (const auto& [name, value] : _setShaderIntList) _mat->SetInt(name, value.pre);
}

void AvatarFlag::ApplyOverrides() {
    if (!_mat) return;
    for (auto& [name, value] : _setShaderIntList) {
        // Read afresh for each material. With an override of 5, a material holding 1 gives a `pre`
        // of 1; after a switch to a material holding 2, `pre` becomes 2 and 5 is written again.
        value.pre = IntOf(_mat.Get(), name);
        _mat->SetInt(name, value.now);
    }
}

// The order matters: the renderer lets go of the material, the overrides are undone, and only then
// does the variant store take the material back. Clearing the references at the end makes a second
// call do nothing.
void AvatarFlag::_Knock() {
    if (_render && _mat) _render->set_sharedMaterial(nullptr);
    if (_mat) {
        RestoreOverrides();
        if (_duckMat) _duckMat->RestoreMaterial(_mat.Get());
    }
    if (_model) {
        // A copy never goes back to the loader with an effect still running on its material.
        if (auto* fade = _model->GetComponent<DisappearPro>()) Object::DestroyImmediate(fade);
        if (auto* burn = _model->GetComponent<BurnPro>()) Object::DestroyImmediate(burn);
    }
    _model = nullptr;
    _render = nullptr;
    _anim = nullptr;
    _mat = nullptr;
    _duckMat = nullptr;
}

Material* AvatarFlag::ChooseMaterial() const {
    if (!_duckMat) return nullptr;
    if (_flash) return _duckMat->GetFlash();
    if (_shader != 0) return _duckMat->GetShaderMaterial(Vesk::VeskEngine::Utils::StrForNH::GetStr(_shader), _shared);
    return _duckMat->GetBaseMaterial(_shared);
}

// The view gets a Crash with an empty text; the message and path go only to the logger.
void AvatarFlag::Fail(const std::string& message, const std::string& path) {
    Crash("");
    const Tessel::FormatArg args[] = {path};
    VLogger::Error(message, args);
}

void AvatarFlag::Combine() {
    // When neither id changed, `_load` is false and the pair already dressed stays in place.
    if (!_load || !_loading) return;
    _loading = false;
    _modelDr->Combine();
    _matDr->Combine();
    Object* modelOb = _modelDr->ob();
    if (!modelOb) return;
    auto* model = dynamic_cast<SceneObject*>(modelOb);
    if (!model) return Fail("({0}) is not Tessel.SceneObject", _modelDr->using_path());
    _model = model;
    Object* matOb = _matDr->ob();
    // Without a material object the part keeps its model but has no renderer, so CalcSize leaves
    // the size alone.
    if (!matOb) return;
    if (!dynamic_cast<Material*>(matOb) || !_matDr->duckMat())
        return Fail("({0}) is not Material", _matDr->using_path());
    _duckMat = _matDr->duckMat();
    _mat = ChooseMaterial();
    ApplyOverrides();
    auto* info = model->GetComponent<AvatarInfo>();
    // A copy that already carries an AvatarInfo skips the search for renderer and animator.
    // Measuring a new one waits until the renderer is known to exist.
    const bool fresh = info == nullptr;
    if (fresh) {
        info = model->AddComponent<AvatarInfo>();
        info->render = DuckUtils::FindRender(model->transform());
        info->anim = DuckUtils::FindAnim(model->transform());
    }
    _render = info->render;
    _anim = info->anim;
    if (!_render) return Fail("({0}) no render", _modelDr->using_path());
    _render->set_sharedMaterial(_mat.Get());
    if (fresh) Measure(*info, _render.Get());
}

void AvatarFlag::CalcSize() {
    if (!_model || !_render) return;
    if (auto* info = _model->GetComponent<AvatarInfo>()) {
        _height = info->height;
        _radius = info->radius;
    }
}

void AvatarFlag::SetShader(std::int32_t shader, bool shared, bool flash) {
    if (shader == _shader && shared == _shared && flash == _flash) return;
    SC::SCV::CheckResId(shader);
    _shader = shader;
    _shared = shared;
    _flash = flash;
    // Until loading has finished, or while there is no variant store, the choice is only stored;
    // Combine picks it up through ChooseMaterial.
    if (!_done || !_duckMat) return;
    if (_mat) {
        if (_render) _render->set_sharedMaterial(nullptr);
        // The material goes back as it was before this part changed it.
        RestoreOverrides();
        _duckMat->RestoreMaterial(_mat.Get());
    }
    _mat = ChooseMaterial();
    // The overrides carry over; what goes back later is the new material's own value.
    ApplyOverrides();
    if (_render) _render->set_sharedMaterial(_mat.Get());
}

void AvatarFlag::SetInt(const std::string& name, std::int32_t value) {
    auto [it, added] = _setShaderIntList.try_emplace(name);
    // A second override keeps the value from before the first, which is what goes back.
    if (added) it->second.pre = IntOf(_mat.Get(), name);
    it->second.now = value;
    if (_mat) _mat->SetInt(name, value);
}

// Does nothing unless the part has both a model and a material. The effect used is DisappearPro,
// and one already on the model is initialised again instead of adding a second.
void AvatarFlag::SetBurn(std::int32_t shader, float time, float delay) {
    if (!_mat || !_model) return;
    SC::SCV::CheckResId(shader);
    auto* fade = _model->GetComponent<DisappearPro>();
    if (!fade) fade = _model->AddComponent<DisappearPro>();
    fade->Init(shared_from_this(), shader, time, delay);
}

void AvatarFlag::Dispose() {
    _loading = _load = _done = false;
    _count = 0;
    _height = _radius = 0;
    // Has to run before the override list is cleared, because RestoreOverrides takes the original
    // values from it, and before the load results are emptied.
    _Knock();
    _shader = 0;
    _shared = true;
    _flash = false;
    _setShaderIntList.clear();
    if (_modelDr) _modelDr->Dispose();
    if (_matDr) _matDr->Dispose();
}

void AvatarFlag::Del() {
    _Knock();
    _setShaderIntList.clear();
    _iLoad.reset();
    if (!_modelDr) return;  // already back in the pool
    _modelDr->Del();
    _matDr->Del();
    // Cleared before recycling, so a second Del stops at the check above, live() turns false and
    // ReadyToWork throws until SetInfo sets the part up again.
    _modelDr = _matDr = nullptr;
    // If the manager no longer exists, the part is not pooled and goes away with its last owner.
    if (const auto& mgr = SC::SCVMgr::Instance()) mgr->RecycleAvatarFlag(shared_from_this());
}

void DescribeAvatarInfo(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<AvatarInfo>(types, "MMO.SC.Flag.AvatarInfo")
        .Base<Tessel::Component>()
        .Field<&AvatarInfo::render>("render")
        .Field<&AvatarInfo::anim>("anim")
        .Field<&AvatarInfo::radius>("radius")
        .Field<&AvatarInfo::height>("height");
}

// A member pointer carries no default arguments, so the shorter forms of SetShader are registered
// as separate wrappers that fill in `shared` and `flash`.
void DescribeAvatarFlag(Tessel::TypeRegistry& types) {
    using F = AvatarFlag;
    types.Class<F>("MMO.SC.Flag.AvatarFlag")
        .Method<&F::SetInfo>("SetInfo")
        .Property<&F::load>("load")
        .Property<&F::done>("done")
        .Property<&F::model>("model")
        .Property<&F::anim>("anim")
        .Property<&F::mat>("mat")
        .Property<&F::modelLoad>("modelLoad")
        .Property<&F::height, &F::set_height>("height")
        .Property<&F::radius, &F::set_radius>("radius")
        .Method<&F::ReadyToWork>("ReadyToWork")
        .Method<&F::OK>("OK")
        .Method<&F::Crash>("Crash")
        .Method<&F::Knock>("Knock")
        .Method<&F::Combine>("Combine")
        .Method<&F::CalcSize>("CalcSize")
        .Method<&F::SetShader>("SetShader")
        .Method<[](F& f, std::int32_t shader, bool shared) { f.SetShader(shader, shared); }>("SetShader")
        .Method<[](F& f, std::int32_t shader) { f.SetShader(shader); }>("SetShader")
        .Method<&F::SetInt>("SetInt")
        .Method<&F::SetBurn>("SetBurn")
        .Method<&F::Dispose>("Dispose")
        .Method<&F::Del>("Del");
}

}  // namespace MMO::SC::Flag
