#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {

class Shader;
class Texture;

/// A shader with values for its uniforms. A copy (the constructor from another material) has its
/// own values from then on. The render queue is the shader's unless one is set. Main thread only.
class Material : public Object {
public:
    explicit Material(Shader* shader);
    explicit Material(const Material* other);

    Shader* shader() const { return _shader.Get(); }
    void set_shader(Shader* shader);

    void SetFloat(const std::string& name, float value);
    void SetInt(const std::string& name, std::int32_t value) { SetFloat(name, static_cast<float>(value)); }
    void SetVector(const std::string& name, Vector4 value);
    void SetColor(const std::string& name, Color value) { SetVector(name, {value.r, value.g, value.b, value.a}); }
    void SetMatrix(const std::string& name, const Matrix4x4& value);
    void SetTexture(const std::string& name, Texture* texture);
    float GetFloat(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    Color GetColor(const std::string& name) const;
    Texture* GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const { return _properties.contains(name); }

    Color color() const { return HasProperty("_Color") ? GetColor("_Color") : Color::white(); }
    void set_color(Color c) { SetColor("_Color", c); }
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void set_mainTexture(Texture* t) { SetTexture("_MainTex", t); }

    std::int32_t renderQueue() const;
    void set_renderQueue(std::int32_t queue) { _renderQueue = queue; }
    std::int32_t passCount() const;

    void EnableKeyword(const std::string& k) { _keywords.insert(k); }
    void DisableKeyword(const std::string& k) { _keywords.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return _keywords.contains(k); }
    std::vector<std::string> shaderKeywords() const { return {_keywords.begin(), _keywords.end()}; }
    void CopyPropertiesFromMaterial(const Material* other);

    /// Makes the pass's program current with every value set (globals first); false when the shader
    /// does not compile. Texture units are given in order; `mainTexture` stands in for `_MainTex`.
    bool Apply(std::int32_t pass, Texture* mainTexture, const Matrix4x4& mvp, const Matrix4x4& objectToWorld);

    struct Value {
        enum class Kind : std::uint8_t { Float, Vector, Matrix, Texture } kind = Kind::Float;
        Vector4 vector;
        Matrix4x4 matrix;
        Ref<Texture> texture;
    };

private:
    Ref<Shader> _shader;
    std::map<std::string, Value> _properties;
    std::set<std::string> _keywords;
    std::int32_t _renderQueue = -1;
};

}  // namespace Tessel
