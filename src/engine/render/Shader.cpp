/*
 * Keeps shaders in a library by name and turns their source into GL programs on demand. The
 * constructor splits the source into passes; Program adds the version line and keyword defines,
 * compiles and links, and caches the result by pass and keyword set. One failed build marks the
 * whole shader as unsupported. The global setters only record values in a shared map and make no
 * GL call, so they work before there is a context. The built-in shaders go through the same Add as
 * others.
 */
#include "engine/render/Shader.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "engine/render/Gpu.h"
#include "engine/render/Texture.h"
#include "engine/scene/Console.h"

namespace Tessel {

namespace {

// An entry whose shader has been destroyed stays under its name with a null reference, so users of
// the library test the reference as well as the name.
std::unordered_map<std::string, Ref<Shader>>& Library() {
    static std::unordered_map<std::string, Ref<Shader>> library;
    return library;
}

/// The passes and, for each, whether its marker line asks for additive blending ("//-- pass additive").
/// A source that opens with "//-- common" puts what follows, up to the first pass marker, before
/// every pass.
std::pair<std::vector<std::string>, std::vector<bool>> SplitPasses(const std::string& source) {
    std::vector<std::string> passes;
    std::vector<bool> additive;
    const std::string marker = "//-- pass";
    std::string common;
    std::size_t start = 0;
    if (source.starts_with("//-- common")) {
        // Without a pass marker the common part is the whole source and start lands at its end; no
        // pass is cut, and the fallback below takes the source as one pass.
        start = std::min(source.find(marker), source.size());
        common = source.substr(0, start);
    }
    bool nextAdditive = false;
    // start marks where the current pass's text begins, and a marker closes the text before it.
    // "A", a line "//-- pass additive", then "B" gives two passes, A blended by alpha and B
    // additive. nextAdditive describes the pass being gathered, so it is stored before the new
    // marker line is read.
    for (std::size_t at = source.find(marker, start); at != std::string::npos; at = source.find(marker, start)) {
        if (at > start) {
            passes.push_back(common + source.substr(start, at - start));
            additive.push_back(nextAdditive);
        }
        start = source.find('\n', at);
        if (start == std::string::npos) start = source.size();
        nextAdditive = source.substr(at, start - at).find("additive") != std::string::npos;
    }
    if (start < source.size()) {
        passes.push_back(common + source.substr(start));
        additive.push_back(nextAdditive);
    }
    // Guarantees that pass 0 exists. Both vectors grow together, which additive() relies on when
    // it checks its index against the passes alone.
    if (passes.empty()) {
        passes.push_back(source);
        additive.push_back(false);
    }
    return {std::move(passes), std::move(additive)};
}

// Returns 0 on failure with the driver's message in log; on success log is left untouched.
GLuint Compile(GLenum stage, const std::string& text, std::string& log) {
    GLuint shader = glCreateShader(stage);
    const char* data = text.c_str();
    glShaderSource(shader, 1, &data, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof buffer - 1, nullptr, buffer);
        log = buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Shader::Shader(std::string name, std::string source, std::int32_t renderQueue)
    : _source(std::move(source)), _renderQueue(renderQueue) {
    // Splits the member, because the parameter has already been moved from.
    std::tie(_passes, _additive) = SplitPasses(_source);
    set_name(std::move(name));
}

Shader* Shader::Add(const std::string& name, const std::string& source, std::int32_t renderQueue) {
    auto& library = Library();
    // The old shader goes at once, along with its programs, so a plain pointer from an earlier Add
    // or Find of this name must not be used after a replacement.
    if (auto it = library.find(name); it != library.end() && it->second) Object::DestroyImmediate(it->second.Get());
    auto* shader = Object::New<Shader>(name, source, renderQueue);
    library[name] = shader;
    return shader;
}

Shader* Shader::Find(const std::string& name) {
    auto& library = Library();
    auto it = library.find(name);
    return it == library.end() ? nullptr : it->second.Get();
}

// Builds only the combination of the global keywords; variants with a material's own keywords
// still compile at first use. Without a context Program returns 0 and nothing is built.
void Shader::WarmupAllShaders() {
    for (auto& [name, shader] : Library())
        if (shader)
            for (std::int32_t pass = 0; pass < shader->passCount(); ++pass) shader->Program(pass, {});
}

// True means that nothing has failed so far: without a context the shader is untried and counts as
// supported.
bool Shader::isSupported() {
    if (!_failed && _programs.empty() && Gpu::Instance().Ready()) Program(0, {});
    return !_failed;
}

std::uint32_t Shader::Program(std::int32_t pass, const std::set<std::string>& keywords) {
    // A 0 from this line is neither logged nor recorded as a failure, so a call made before the
    // context is ready can be repeated later.
    if (_failed || pass < 0 || pass >= passCount() || !Gpu::Instance().Ready()) return 0;
    // The merged set is the key, so keyword A on globally with B on the material finds the same
    // program as both on the material. Switching a global keyword selects another entry and keeps
    // the old one.
    std::set<std::string> all = keywords;
    all.insert(_globalKeywords.begin(), _globalKeywords.end());
    auto key = std::make_pair(pass, all);
    if (auto it = _programs.find(key); it != _programs.end()) return it->second;

    std::string body = _passes[static_cast<std::size_t>(pass)];
    std::string header = "#version 300 es\n";
    // GLSL wants the version line before the defines added below, so a pass that brings its own
    // has it lifted out of the body; otherwise the default stands.
    if (auto at = body.find("#version"); at != std::string::npos) {
        auto end = body.find('\n', at);
        header = body.substr(at, end - at) + "\n";
        body.erase(at, end - at);
    }
    std::string defines;
    for (const auto& k : all) defines += "#define " + k + " 1\n";
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, header + "#define VERTEX 1\n" + defines + body, log);
    // Skipped when the vertex stage failed, so that log keeps that stage's message. GLSL ES has no
    // default float precision in fragment shaders, hence the precision line.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER,
                             header + "#define FRAGMENT 1\nprecision mediump float;\n" + defines + body, log)
                   : 0;
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Attribute locations take effect at linking, so they are fixed before it; the same three
        // slots then hold for all programs.
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_color");
        glBindAttribLocation(program, 2, "a_uv");
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof buffer - 1, nullptr, buffer);
            log = buffer;
            glDeleteProgram(program);
            program = 0;
        }
    }
    // GL keeps an attached shader until its program is deleted, so the stages can be released here
    // whether or not linking worked.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) {
        // This flag is tested before the cache, so one bad keyword combination makes Program
        // return 0 for those already built too. It also limits the error to one line per shader.
        _failed = true;
        Console::Instance().Log(LogKind::Error, "Shader " + name() + " does not compile and is not supported: " + log);
        return 0;
    }
    _programs.emplace(std::move(key), program);
    return program;
}

void Shader::OnDestroyObject() {
    // Without a context there are no GL programs to delete, and the ids are just dropped.
    if (Gpu::Instance().ready())
        for (auto& [key, program] : _programs) glDeleteProgram(program);
    _programs.clear();
}

void Shader::SetGlobalFloat(const std::string& name, float value) {
    // Replaces the whole entry, its kind included, so a name set as a float and later as a texture
    // is only a texture.
    _globals[name] = Global{Global::Kind::Float, {value, 0, 0, 0}, {}, {}};
}
void Shader::SetGlobalVector(const std::string& name, Vector4 value) {
    _globals[name] = Global{Global::Kind::Vector, value, {}, {}};
}
void Shader::SetGlobalColor(const std::string& name, Color c) {
    SetGlobalVector(name, {c.r, c.g, c.b, c.a});
}
void Shader::SetGlobalMatrix(const std::string& name, const Matrix4x4& value) {
    _globals[name] = Global{Global::Kind::Matrix, {}, value, {}};
}
void Shader::SetGlobalTexture(const std::string& name, Texture* texture) {
    // Held by reference, so a texture destroyed later reads as null.
    _globals[name] = Global{Global::Kind::Texture, {}, {}, texture};
}

std::string_view CanvasVertexStage() {
    // The view points at a string literal, which lives as long as the program. The VERTEX guard
    // lets a fragment stage follow in the same source.
    return R"(
#ifdef VERTEX
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 u_mvp;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
#endif
)";
}

void AddBuiltinShaders() {
    // One name stands for all the built-in shaders, as they are added together.
    if (Shader::Find("UI/Default")) return;
    const std::string common = std::string(CanvasVertexStage()) + R"(
#ifdef FRAGMENT
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
// A light-mapped renderer's baked light, at its coordinates placed by its scale-offset.
uniform sampler2D _LightMap;
uniform vec4 _LightMapST;
uniform float _LightMapOn;
vec4 BakedLight() {
    if (_LightMapOn < 0.5) return vec4(1.0);
    return vec4(texture(_LightMap, v_uv * _LightMapST.xy + _LightMapST.zw).rgb, 1.0);
}
out vec4 fragColor;
void main() {
    fragColor = FRAGMENT_COLOR;
#ifdef UI_ALPHA_CLIP
    if (fragColor.a < 0.001) discard;
#endif
}
#endif
)";
    // The shaders differ only in this macro, which is defined ahead of the shared text and
    // expanded in main. It may call BakedLight, which gives 1 while _LightMapOn is 0 and so leaves
    // the colour unchanged. With a _LightMapST of (0.5, 0.5, 0.5, 0), the corner (1, 1) samples
    // the light map at (1, 0.5).
    auto with = [&](const char* expression) {
        return "#define FRAGMENT_COLOR " + std::string(expression) + "\n" + common;
    };
    Shader::Add("UI/Default", with("texture(_MainTex, v_uv) * v_color * _Color"), 3000);
    Shader::Add("UI/Text", with("vec4(v_color.rgb, v_color.a * texture(_MainTex, v_uv).r) * _Color"), 3000);
    Shader::Add("Unlit/Texture", with("texture(_MainTex, v_uv) * _Color * BakedLight()"), 2000);
    Shader::Add("Unlit/Color", with("_Color * v_color * BakedLight()"), 2000);
    Shader::Add("Hidden/Blit", with("texture(_MainTex, v_uv)"), 2000);
    // A uniform that is never set reads as zero, which would multiply the colour away; white
    // leaves it unchanged when a material sets no _Color.
    Shader::SetGlobalColor("_Color", Color::white());
}

}  // namespace Tessel
