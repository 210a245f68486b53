/*
 * Loads the shader bundle, warms up the variants it lists, then loads the shader list and tells
 * the caller that start-up is over. Init starts this chain, whose two steps run as load callbacks,
 * and a failed bundle does not stop it. FindShader then looks in the loaded list first and falls
 * back step by step, and Destroy releases both the list and the bundle.
 */
#include "world/shader/ShaderManager.h"

#include <exception>
#include <set>
#include <sstream>

#include "base/VLogger.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "resources/ResManager.h"
#include "update/GameCommPaths.h"
#include "world/load/AssetLoadDict.h"

namespace Vesk::VeskEngine::Game {

using Base::ResManager;
using Base::VLogger;

// The object must be owned by a shared_ptr, because Init and OnAllShaderLoaded call
// shared_from_this.
const std::shared_ptr<ShaderManager>& ShaderManager::Instance() {
    static const std::shared_ptr<ShaderManager> instance(new ShaderManager());
    return instance;
}

ShaderManager::ShaderManager() : _shaderDict(std::make_shared<AssetLoadDict>()) {}

void ShaderManager::Init(OnLoaded onLoaded) {
    // Stored before the load starts, so it is in place however soon the load finishes. A second
    // Init before then replaces it.
    _onLoaded = std::move(onLoaded);
    ResManager::Instance().SimLoadAB(_allShaderName,
                                     Base::SimLoadFinished(shared_from_this(), &ShaderManager::OnAllShaderLoaded));
}

void ShaderManager::OnAllShaderLoaded(Tessel::Object* loaded) {
    // A null or an object of another type fails the cast and is logged; the list below is loaded
    // either way.
    if (auto* bundle = dynamic_cast<Tessel::Bundle*>(loaded)) {
        _allShaders = bundle;
        if (bundle->Contains(_CurShaderVariantsName))
            if (auto* variants = bundle->LoadAsset<Tessel::TextAsset>(_CurShaderVariantsName)) WarmUp(*variants);
    } else {
        VLogger::Error("Load AllShader Error!");
    }
    _shaderDict->Load(std::string(Base::GameCommPaths::ShaderListFileResPath),
                      AssetLoadDict::LoadHandle(shared_from_this(), &ShaderManager::OnShaderListLoaded));
}

void ShaderManager::OnShaderListLoaded(bool /*result*/, const std::any& /*param*/) {
    // Moved out and cleared before the call, so it runs once and may itself call Init without its
    // new callback being wiped. The load result is ignored, so the caller is told even after a
    // failure.
    OnLoaded onLoaded = std::move(_onLoaded);
    _onLoaded = nullptr;
    if (!onLoaded) return;
    try {
        onLoaded();
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("ShaderManager OnShaderListLoaded onLoaded callback error {0}", {e.what()}));
    }
}

// Each line is a shader name followed by keywords, split at white space: "X B A B" requests every
// pass of X with the set {A, B}. Blank lines and unknown shaders are skipped.
void ShaderManager::WarmUp(const Tessel::TextAsset& variants) {
    std::istringstream lines(variants.text());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name)) continue;
        std::set<std::string> keywords;
        for (std::string keyword; words >> keyword;) keywords.insert(keyword);
        if (auto* shader = Tessel::Shader::Find(name))
            for (std::int32_t pass = 0; pass < shader->passCount(); ++pass) shader->Program(pass, keywords);
    }
}

// Tries the list, then the global lookup, then the default shader. A list miss logs a warning even
// if the global lookup succeeds, and null comes back when all three fail.
Tessel::Shader* ShaderManager::FindShader(const std::string& shaderName) {
    if (auto* shader = _shaderDict->GetAsset<Tessel::Shader>(shaderName)) return shader;
    VLogger::Warning(Tessel::Format("在ShaderList中找不到shader：{0}", {shaderName}));
    if (auto* shader = Tessel::Shader::Find(shaderName)) return shader;
    if (auto* fallback = _shaderDict->GetAsset<Tessel::Shader>(_defaultShaderName)) {
        VLogger::Warning(Tessel::Format("找不到shader：{0}，使用默认的shader【{1}】代替",
                                        {shaderName, std::string(_defaultShaderName)}));
        return fallback;
    }
    VLogger::Error(
        Tessel::Format("找不到shader：{0}，默认的shader也找不到：{1}", {shaderName, std::string(_defaultShaderName)}));
    return nullptr;
}

void ShaderManager::RefreshShaders(Tessel::SceneObject* /*go*/) {}

void ShaderManager::Destroy() {
    _shaderDict->Destroy();
    if (_allShaders) {
        // The local reference keeps the bundle alive while the member is already null, so a
        // repeated Destroy skips the unload.
        Tessel::Ref<Tessel::Bundle> bundle = std::move(_allShaders);
        _allShaders = nullptr;
        bundle->Unload(true);
    }
}

void DescribeShaderManager(Tessel::TypeRegistry& types) {
    types.Class<ShaderManager>("Vesk.VeskEngine.Game.ShaderManager")
        .StaticProperty<&ShaderManager::Instance>("Instance")
        .Method<&ShaderManager::Init>("Init")
        .Method<&ShaderManager::Destroy>("Destroy")
        .Method<&ShaderManager::FindShader>("FindShader")
        .Method<&ShaderManager::RefreshShaders>("RefreshShaders");
}

}  // namespace Vesk::VeskEngine::Game
