#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class Bundle;
class SceneObject;
class Shader;
class TextAsset;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

class AssetLoadDict;

/// Every shader of the game by name. Init loads the all-shader bundle (kept loaded, so that its
/// shaders are known to the engine) and warms up its variant list, then loads the shader list, an
/// asset list naming every shader; the callback comes once the list has loaded or failed. A name
/// missing from the list falls back to the engine's own shaders, then to the default shader of the
/// list. Main thread only.
class ShaderManager : public std::enable_shared_from_this<ShaderManager> {
public:
    using OnLoaded = Tessel::Delegate<void()>;

    static const std::shared_ptr<ShaderManager>& Instance();

    void Init(OnLoaded onLoaded);
    /// The shader, the default one in its place, or null.
    Tessel::Shader* FindShader(const std::string& shaderName);
    /// Kept for scripts that call it; shaders travel with their materials.
    void RefreshShaders(Tessel::SceneObject* go);
    /// Unloads the shader list and the all-shader bundle with everything made from it.
    void Destroy();

    /// The variant list: one shader a line, its name and then the keywords of one variant,
    /// separated by blanks. Every pass of each listed variant is compiled.
    static void WarmUp(const Tessel::TextAsset& variants);

    static constexpr const char* _defaultShaderName = "Q5/Unlit/Texture";
    static constexpr const char* _allShaderName = "Vesk/Shaders/AllShader";
    static constexpr const char* _CurShaderVariantsName = "CurShaderVariants";

private:
    ShaderManager();
    void OnAllShaderLoaded(Tessel::Object* loaded);
    void OnShaderListLoaded(bool result, const std::any& param);

    std::shared_ptr<AssetLoadDict> _shaderDict;
    Tessel::Ref<Tessel::Bundle> _allShaders;
    OnLoaded _onLoaded;
};

void DescribeShaderManager(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
