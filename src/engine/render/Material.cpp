/*
 * Stores named uniform values and shader keywords, and sends them to OpenGL when something is
 * drawn. The setters only write to a map; no GL call happens until Apply, which picks the program
 * for the pass and keywords, makes it current and uploads through SetUniform. A material's own
 * values win over the shader globals, and one texture unit counter runs through the whole of
 * Apply.
 */
#include "engine/render/Material.h"

#include <GLES3/gl3.h>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Clock.h"

namespace Tessel {

Material::Material(Shader* shader) : _shader(shader) {
    if (!shader) throw ArgumentError("a material needs a shader");
    set_name(shader->name());
}

// Copies the maps themselves, so later changes to either material leave the other alone. Unlike
// CopyPropertiesFromMaterial, it also takes the shader, queue and name, and throws when the source
// is not alive.
Material::Material(const Material* other) {
    if (!Object::IsAlive(other)) throw ArgumentError("a material copies a live material");
    _shader = other->_shader;
    _properties = other->_properties;
    _keywords = other->_keywords;
    _renderQueue = other->_renderQueue;
    set_name(other->name());
}

// Each setter replaces the whole entry, kind included. A float sits in vector.x, so GetVector on a
// float of 2 gives (2, 0, 0, 0) and GetFloat on a vector gives its x.
void Material::SetFloat(const std::string& name, float value) {
    _properties[name] = Value{Value::Kind::Float, {value, 0, 0, 0}, {}, {}};
}
void Material::SetVector(const std::string& name, Vector4 value) {
    _properties[name] = Value{Value::Kind::Vector, value, {}, {}};
}
void Material::SetMatrix(const std::string& name, const Matrix4x4& value) {
    _properties[name] = Value{Value::Kind::Matrix, {}, value, {}};
}
void Material::SetTexture(const std::string& name, Texture* texture) {
    _properties[name] = Value{Value::Kind::Texture, {}, {}, texture};
}

float Material::GetFloat(const std::string& name) const {
    auto it = _properties.find(name);
    return it == _properties.end() ? 0.0f : it->second.vector.x;
}
Vector4 Material::GetVector(const std::string& name) const {
    auto it = _properties.find(name);
    return it == _properties.end() ? Vector4() : it->second.vector;
}
Color Material::GetColor(const std::string& name) const {
    Vector4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}
Texture* Material::GetTexture(const std::string& name) const {
    auto it = _properties.find(name);
    return it == _properties.end() ? nullptr : it->second.texture.Get();
}

std::int32_t Material::renderQueue() const {
    // Any negative queue means "use the shader's"; 2000 applies only when there is no shader.
    if (_renderQueue >= 0) return _renderQueue;
    return _shader ? _shader->renderQueue() : 2000;
}

void Material::set_shader(Shader* shader) {
    _shader = shader;
}

std::int32_t Material::passCount() const {
    return _shader ? _shader->passCount() : 0;
}

void Material::CopyPropertiesFromMaterial(const Material* other) {
    if (!Object::IsAlive(other)) return;
    _properties = other->_properties;
    _keywords = other->_keywords;
}

namespace {

template <class V>
void SetUniform(GLuint program, const std::string& name, const V& value, GLint& unit) {
    const GLint location = glGetUniformLocation(program, name.c_str());
    // A uniform the program does not use has location -1; leaving here also keeps it from using up
    // a texture unit.
    if (location < 0) return;
    using Kind = decltype(value.kind);
    switch (value.kind) {
        case Kind::Float:
            glUniform1f(location, value.vector.x);
            break;
        case Kind::Vector:
            glUniform4f(location, value.vector.x, value.vector.y, value.vector.z, value.vector.w);
            break;
        case Kind::Matrix:
            glUniformMatrix4fv(location, 1, GL_FALSE, &value.matrix.m[0][0]);
            break;
        case Kind::Texture: {
            Texture* texture = value.texture.Get();
            // A texture that is null or gone is drawn as white, which leaves colours multiplied by
            // it unchanged.
            if (!texture) texture = Texture2D::whiteTexture();
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, texture->Bind());
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glUniform1i(location, unit);
            ++unit;
            break;
        }
    }
}

}  // namespace

bool Material::Apply(std::int32_t pass, Texture* mainTexture, const Matrix4x4& mvp, const Matrix4x4& objectToWorld) {
    if (!_shader) return false;
    const GLuint program = _shader->Program(pass, _keywords);
    if (!program) return false;
    // glUniform calls act on the current program, so this must come before any value is set.
    glUseProgram(program);
    GLint unit = 0;
    // The main texture is always bound, white when nobody gave one.
    Value main{Value::Kind::Texture, {}, {}, mainTexture ? mainTexture : GetTexture("_MainTex")};
    // Goes first, so it gets unit 0 when the shader uses it; the next texture then gets unit 1.
    SetUniform(program, "_MainTex", main, unit);
    // Globals the material overrides are skipped, so that an overridden texture does not take a
    // unit of its own.
    for (const auto& [name, global] : Shader::globals())
        if (!_properties.contains(name) && name != "_MainTex") SetUniform(program, name, global, unit);
    for (const auto& [name, value] : _properties)
        if (name != "_MainTex") SetUniform(program, name, value, unit);
    // Needs no location check, as GL ignores -1. GL_FALSE fits matrices stored column by column.
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp"), 1, GL_FALSE, &mvp.m[0][0]);
    if (GLint at = glGetUniformLocation(program, "u_objectToWorld"); at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, &objectToWorld.m[0][0]);
    if (GLint at = glGetUniformLocation(program, "u_time"); at >= 0) glUniform1f(at, Clock::Instance().time());
    return true;
}

}  // namespace Tessel
