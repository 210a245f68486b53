/*
 * Hands out materials from a list of variants that are matched by shader name, with the loaded
 * material at index 0. A private copy is taken from the variant's queue of spares or cloned from
 * its base, and finds its way back through the shader it carries when returned. Index 0 is what
 * new variants are cloned from and what disposal leaves alive.
 */
#include "world/duck/DuckMat.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "world/duck/DuckDefine.h"
#include "world/shader/ShaderManager.h"

namespace Vesk::VeskEngine::Game {

using Tessel::Material;
using Tessel::Object;

namespace {

// A null material or a dead shader gives an empty name, so callers can compare names without
// checking first.
std::string ShaderNameOf(const Material* m) {
    return m && Object::IsAlive(m->shader()) ? m->shader()->name() : std::string();
}

}  // namespace

DuckMat::MatItem::MatItem(Material* m) : _shaderName(ShaderNameOf(m)), _baseMat(m), _flashMat(m) {
    // For other shaders both refs hold the same material, so GetFlash needs no special case. Under
    // the flash shader 0.5 becomes 2, while 0.1 would give 0.4 and is lifted to 1.
    if (m && DuckDefine::Flash && _shaderName == DuckDefine::FlashShaderName) {
        auto* flash = Object::New<Material>(m);
        flash->set_name(m->name());
        flash->SetFloat(DuckDefine::FlashName, std::max(m->GetFloat(DuckDefine::FlashName) * 4, 1.0f));
        _flashMat = flash;
    }
}

Material* DuckMat::MatItem::GetSingleMat() {
    while (!_newMat.empty()) {
        Tessel::Ref<Material> spare = _newMat.front();
        _newMat.pop_front();
        if (spare) return spare.Get();
    }
    if (!_baseMat) return nullptr;
    auto* copy = Object::New<Material>(_baseMat.Get());
    copy->set_name(_baseMat->name());
    return copy;
}

void DuckMat::MatItem::RestoreSingMat(Material* m) {
    // The base and flash materials must stay out of the queue, or GetSingleMat would hand a shared
    // material to a client as its private copy.
    if (!Object::IsAlive(m) || m == _baseMat.Get() || m == _flashMat.Get()) return;
    for (const auto& spare : _newMat)
        if (spare.Get() == m) return;  // given back twice: it is already a spare
    if (_newMat.size() < maxSpare)
        _newMat.emplace_back(m);
    else
        Object::DestroyImmediate(m);
}

void DuckMat::MatItem::Dispose(bool ownBase) {
    for (const auto& spare : _newMat)
        if (spare) Object::DestroyImmediate(spare.Get());
    _newMat.clear();
    // The flash copy was made here whoever owns the base.
    if (_flashMat && _flashMat.Get() != _baseMat.Get()) Object::DestroyImmediate(_flashMat.Get());
    if (ownBase && _baseMat) Object::DestroyImmediate(_baseMat.Get());
    _flashMat = nullptr;
    _baseMat = nullptr;
}

DuckMat::DuckMat(Material* m) {
    _matList.push_back(std::make_unique<MatItem>(m));
}

Material* DuckMat::GetBaseMaterial(bool shared) {
    if (_matList.empty()) return nullptr;
    return shared ? _matList[0]->baseMat() : _matList[0]->GetSingleMat();
}

Material* DuckMat::GetFlash() const {
    return _matList.empty() ? nullptr : _matList[0]->GetFlash();
}

Material* DuckMat::GetShaderMaterial(const std::string& shader, bool shared) {
    for (const auto& item : _matList)
        if (item->shaderName() == shader) return shared ? item->baseMat() : item->GetSingleMat();
    Tessel::Shader* found = ShaderManager::Instance()->FindShader(shader);
    if (!found || _matList.empty() || !_matList[0]->baseMat()) return GetBaseMaterial(shared);
    // The clone becomes the base of the new variant. If its first caller gives it back,
    // RestoreSingMat ignores it, so it remains the source for later copies.
    auto* variant = Object::New<Material>(_matList[0]->baseMat());
    variant->set_name(_matList[0]->baseMat()->name());
    variant->set_shader(found);
    _matList.push_back(std::make_unique<MatItem>(variant));
    return variant;
}

void DuckMat::RestoreMaterial(Material* m) {
    if (!Object::IsAlive(m)) return;
    const std::string name = ShaderNameOf(m);
    for (const auto& item : _matList)
        if (item->shaderName() == name) return item->RestoreSingMat(m);
}

void DuckMat::Dispose() {
    // Index 0 passes false because the resource owns that material; variants from index 1 up lose
    // their base too.
    for (auto i = _matList.size(); i-- > 0;) _matList[i]->Dispose(i > 0);
    _matList.clear();
}

}  // namespace Vesk::VeskEngine::Game
