//-- common
// The many-level bloom of the grab texture. Passes 0 and 1 keep what is brighter than _Threshold
// with a soft knee (_Curve), 1 against flicker; 2, 3 and 4 halve (3 weighs bright texels down
// against flicker, for the first level); 5 and 6 double again and add the level below (_BaseTex),
// 6 with a wider tent; 7 and 8 are the last doubling, scaled by _Intensity. _MainTex_TexelSize is
// the size of a texel of the texture read.
#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform sampler2D _BaseTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Threshold;
uniform vec4 _Curve;
uniform float _PrefilterOffs;
uniform float _SampleScale;
uniform float _Intensity;
out vec4 fragColor;
float Brightness(vec3 c) {
    return max(c.r, max(c.g, c.b));
}
vec3 Box4(vec2 uv, float scale) {
    vec4 d = _MainTex_TexelSize.xyxy * vec4(-1.0, -1.0, 1.0, 1.0) * scale;
    return (texture(_MainTex, uv + d.xy).rgb + texture(_MainTex, uv + d.zy).rgb + texture(_MainTex, uv + d.xw).rgb +
            texture(_MainTex, uv + d.zw).rgb) * 0.25;
}
vec3 Karis4(vec2 uv) {
    vec4 d = _MainTex_TexelSize.xyxy * vec4(-1.0, -1.0, 1.0, 1.0);
    vec3 a = texture(_MainTex, uv + d.xy).rgb, b = texture(_MainTex, uv + d.zy).rgb;
    vec3 c = texture(_MainTex, uv + d.xw).rgb, e = texture(_MainTex, uv + d.zw).rgb;
    float wa = 1.0 / (1.0 + Brightness(a)), wb = 1.0 / (1.0 + Brightness(b));
    float wc = 1.0 / (1.0 + Brightness(c)), we = 1.0 / (1.0 + Brightness(e));
    return (a * wa + b * wb + c * wc + e * we) / (wa + wb + wc + we);
}
vec3 Tent9(vec2 uv) {
    vec4 d = _MainTex_TexelSize.xyxy * vec4(1.0, 1.0, -1.0, 0.0) * _SampleScale;
    vec3 s = texture(_MainTex, uv - d.xy).rgb + texture(_MainTex, uv - d.wy).rgb * 2.0 + texture(_MainTex, uv - d.zy).rgb;
    s += texture(_MainTex, uv + d.zw).rgb * 2.0 + texture(_MainTex, uv).rgb * 4.0 + texture(_MainTex, uv + d.xw).rgb * 2.0;
    s += texture(_MainTex, uv + d.zy).rgb + texture(_MainTex, uv + d.wy).rgb * 2.0 + texture(_MainTex, uv + d.xy).rgb;
    return s / 16.0;
}
vec3 Prefilter(vec3 c) {
    float br = Brightness(c);
    float rq = clamp(br - _Curve.x, 0.0, _Curve.y);
    rq = _Curve.z * rq * rq;
    return c * max(rq, br - _Threshold) / max(br, 1e-5);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Prefilter(texture(_MainTex, v_uv + _MainTex_TexelSize.xy * _PrefilterOffs).rgb), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    vec2 uv = v_uv + _MainTex_TexelSize.xy * _PrefilterOffs;
    vec3 a = texture(_MainTex, uv - vec2(_MainTex_TexelSize.x, 0.0)).rgb;
    vec3 b = texture(_MainTex, uv).rgb;
    vec3 c = texture(_MainTex, uv + vec2(_MainTex_TexelSize.x, 0.0)).rgb;
    vec3 median = max(min(a, b), min(max(a, b), c));
    fragColor = vec4(Prefilter(median), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Box4(v_uv, 1.0), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Karis4(v_uv), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Box4(v_uv, 1.0), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(texture(_BaseTex, v_uv).rgb + Box4(v_uv, 0.5 * _SampleScale), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(texture(_BaseTex, v_uv).rgb + Tent9(v_uv), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Box4(v_uv, 0.5 * _SampleScale) * _Intensity, 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Tent9(v_uv) * _Intensity, 1.0);
}
#endif
