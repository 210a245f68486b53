// A character lit by itself: its texture and colour, brightened by _SpecIntensity. The pooled
// loader's flash variant of a material raises _SpecIntensity to at least 1, which doubles the
// colour for the moment a character is hit.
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
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _SpecIntensity;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * _Color;
    fragColor = vec4(c.rgb * (1.0 + max(_SpecIntensity, 0.0)), c.a);
}
#endif
