#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {

class Texture;

/// A GLSL ES 3.00 program known by name. The source holds both stages: the vertex stage is compiled
/// with VERTEX defined and the fragment stage with FRAGMENT, after the "#version" line, along with
/// a define for each keyword on. Several passes are split at lines that read "//-- pass"; a pass
/// whose marker line also says "additive" adds its colour to what is there instead of blending by
/// alpha, and a source that opens with a "//-- common" section puts it before every pass. Attributes are `a_position`
/// (vec3), `a_color` (vec4) and `a_uv` (vec2); `u_mvp` and `u_objectToWorld` are the matrices and `u_time` the time.
/// Programs are compiled on first use; one that does not compile is logged with its name and the shader is unsupported
/// from then on. Main thread only.
class Shader : public Object {
public:
    /// Adds or replaces the shader of that name.
    static Shader* Add(const std::string& name, const std::string& source, std::int32_t renderQueue = 2000);
    /// The shader of that name, or null.
    static Shader* Find(const std::string& name);
    /// Compiles every known shader with the global keywords now.
    static void WarmupAllShaders();

    const std::string& source() const { return _source; }
    std::int32_t renderQueue() const { return _renderQueue; }
    std::int32_t passCount() const { return static_cast<std::int32_t>(_passes.size()); }
    bool additive(std::int32_t pass) const {
        return pass >= 0 && pass < passCount() && _additive[static_cast<std::size_t>(pass)];
    }
    /// Compiles the first pass when it has not been tried (with a context); false once one failed.
    bool isSupported();

    static void EnableKeyword(const std::string& keyword) { _globalKeywords.insert(keyword); }
    static void DisableKeyword(const std::string& keyword) { _globalKeywords.erase(keyword); }
    static bool IsKeywordEnabled(const std::string& keyword) { return _globalKeywords.contains(keyword); }

    /// Values given to every program that has a uniform of that name, unless a material sets it.
    static void SetGlobalFloat(const std::string& name, float value);
    static void SetGlobalVector(const std::string& name, Vector4 value);
    static void SetGlobalColor(const std::string& name, Color value);
    static void SetGlobalMatrix(const std::string& name, const Matrix4x4& value);
    static void SetGlobalTexture(const std::string& name, Texture* texture);

    /// The program of a pass with these keywords (and the global ones), or 0 when it does not compile.
    std::uint32_t Program(std::int32_t pass, const std::set<std::string>& keywords);

    struct Global {
        enum class Kind : std::uint8_t { Float, Vector, Matrix, Texture } kind = Kind::Float;
        Vector4 vector;
        Matrix4x4 matrix;
        Ref<Texture> texture;
    };
    static const std::map<std::string, Global>& globals() { return _globals; }
    static const std::set<std::string>& globalKeywords() { return _globalKeywords; }

    Shader(std::string name, std::string source, std::int32_t renderQueue);

protected:
    void OnDestroyObject() override;

private:
    std::string _source;
    std::vector<std::string> _passes;
    std::vector<bool> _additive;
    std::map<std::pair<std::int32_t, std::set<std::string>>, std::uint32_t> _programs;
    std::int32_t _renderQueue;
    bool _failed = false;
    static inline std::set<std::string> _globalKeywords;
    static inline std::map<std::string, Global> _globals;
};

/// Adds the engine's own shaders: "UI/Default" (texture times vertex colour times `_Color`),
/// "UI/Text" (alpha from the texture's red channel), "Unlit/Texture", "Unlit/Color" (both times a
/// renderer's light map, LightmapSettings) and
/// "Hidden/Blit". With the keyword UI_ALPHA_CLIP each leaves out what is fully transparent, so
/// that a mask takes its graphic's shape. Called by the render registration; again does nothing.
/// The vertex stage that the interface's shaders share: position through `u_mvp`, colour and
/// texture coordinates passed on as `v_color` and `v_uv`. A shader of another folder appends its
/// own fragment stage.
std::string_view CanvasVertexStage();

void AddBuiltinShaders();

}  // namespace Tessel
