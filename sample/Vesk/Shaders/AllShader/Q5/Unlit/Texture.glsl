// The game's default shader: a texture tinted by the material's colour, unlit.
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
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * _Color;
#ifdef FOG
    fragColor.rgb = mix(fragColor.rgb, vec3(0.6, 0.65, 0.7), 0.25);
#endif
}
#endif
