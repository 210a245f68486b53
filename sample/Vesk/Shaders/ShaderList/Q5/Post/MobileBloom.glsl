//-- common
// A cheap bloom at a fraction of the picture. Pass 0 lays _Bloom over the picture (_Parameter.y
// its strength) and tints the sum towards _ColorMix by _Parameter.x; 1 reduces the picture, keeping
// what is brighter than _Parameter.w; 2 and 3 blur down and across; 4 and 6 copy; 5 reduces like 1
// and reddens the result, for pain; 7 blurs both ways at once. _MainTex_TexelSize is the size of a
// texel of the reduced textures.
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
uniform sampler2D _Bloom;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Parameter;
uniform vec4 _ColorMix;
out vec4 fragColor;
vec3 Reduce() {
    vec2 t = _MainTex_TexelSize.xy * 0.25;
    vec3 c = texture(_MainTex, v_uv + vec2(-t.x, -t.y)).rgb + texture(_MainTex, v_uv + vec2(t.x, -t.y)).rgb +
             texture(_MainTex, v_uv + vec2(-t.x, t.y)).rgb + texture(_MainTex, v_uv + vec2(t.x, t.y)).rgb;
    return max(c * 0.25 - vec3(_Parameter.w), vec3(0.0));
}
vec3 Blur(vec2 step) {
    return texture(_MainTex, v_uv - 2.0 * step).rgb * 0.0625 + texture(_MainTex, v_uv - step).rgb * 0.25 +
           texture(_MainTex, v_uv).rgb * 0.375 + texture(_MainTex, v_uv + step).rgb * 0.25 +
           texture(_MainTex, v_uv + 2.0 * step).rgb * 0.0625;
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    vec3 sum = texture(_MainTex, v_uv).rgb + texture(_Bloom, v_uv).rgb * _Parameter.y;
    fragColor = vec4(mix(sum, sum * _ColorMix.rgb, clamp(_Parameter.x, 0.0, 1.0)), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Reduce(), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Blur(vec2(0.0, _MainTex_TexelSize.y)), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(Blur(vec2(_MainTex_TexelSize.x, 0.0)), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    vec3 c = Reduce();
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(c * 0.5 + vec3(l, 0.1 * l, 0.1 * l), 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0);
}
#endif
//-- pass
#ifdef FRAGMENT
void main() {
    vec2 t = _MainTex_TexelSize.xy;
    vec3 c = texture(_MainTex, v_uv).rgb * 4.0;
    c += (texture(_MainTex, v_uv + vec2(t.x, 0.0)).rgb + texture(_MainTex, v_uv - vec2(t.x, 0.0)).rgb +
          texture(_MainTex, v_uv + vec2(0.0, t.y)).rgb + texture(_MainTex, v_uv - vec2(0.0, t.y)).rgb) * 2.0;
    c += texture(_MainTex, v_uv + t).rgb + texture(_MainTex, v_uv - t).rgb +
         texture(_MainTex, v_uv + vec2(t.x, -t.y)).rgb + texture(_MainTex, v_uv + vec2(-t.x, t.y)).rgb;
    fragColor = vec4(c / 16.0, 1.0);
}
#endif
