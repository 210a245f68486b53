// A character fading out: its texture and colour times _TintColor, whose alpha is the opacity.
// Drawn after the opaque geometry, blended over it.
//-- queue 3000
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
uniform vec4 _TintColor;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * _Color * _TintColor;
}
#endif
