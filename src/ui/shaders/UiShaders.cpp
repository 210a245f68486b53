/*
 * Assembles the interface's shaders from text. FindUiShader joins the shared vertex stage,
 * FRAGMENT_HEAD and the named entry of Sources, registers the result if the engine does not know
 * the name yet, then leaves the lookup to the shader manager.
 */
#include "ui/shaders/UiShaders.h"

#include <map>

#include "engine/render/Shader.h"
#include "world/shader/ShaderManager.h"

namespace Vesk::VeskEngine::UI {

namespace {

// Opens an #ifdef that the #endif at the end of each entry in Sources closes, so neither part is
// complete alone.
const char* const FRAGMENT_HEAD = R"(
#ifdef FRAGMENT
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
)";

// In the background key, step yields 1 when _BGDiff is at least the largest channel difference:
// differences of 0.02, 0.05 and 0.01 against 0.1 give alpha 0, a largest one of 0.2 gives alpha 1.
const std::map<std::string, std::string, std::less<>>& Sources() {
    static const std::map<std::string, std::string, std::less<>> sources{
        {TransparentAlphaPatternShader, R"(
uniform vec4 _BGColor;
uniform float _BGDiff;
void main() {
    vec4 c = texture(_MainTex, v_uv);
    vec3 d = abs(c.rgb - _BGColor.rgb);
    float background = step(max(d.r, max(d.g, d.b)), _BGDiff);
    fragColor = vec4(c.rgb, 1.0 - background) * v_color * _Color;
}
#endif
)"},
        {HeadMaskShader, R"(
uniform sampler2D _ETCTex;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color * _Color;
    fragColor.a *= texture(_ETCTex, v_uv).a;
}
#endif
)"},
        {EraserMaskShader, R"(
uniform sampler2D _RendTex;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color * _Color;
    fragColor.a *= texture(_RendTex, v_uv).r;
}
#endif
)"},
        {GridTilesShader, R"(
uniform sampler2D _TileTex;
void main() {
    fragColor = texture(_TileTex, v_uv) * texture(_MainTex, v_uv) * v_color * _Color;
}
#endif
)"},
    };
    return sources;
}

}  // namespace

Tessel::Shader* FindUiShader(const std::string& name) {
    const auto& sources = Sources();
    if (auto it = sources.find(name); it != sources.end() && !Tessel::Shader::Find(name))
        // Transparent queue: these draw over what lies behind them.
        Tessel::Shader::Add(name, std::string(Tessel::CanvasVertexStage()) + FRAGMENT_HEAD + it->second, 3000);
    return Game::ShaderManager::Instance()->FindShader(name);
}

}  // namespace Vesk::VeskEngine::UI
