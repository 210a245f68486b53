// A player's head picture through the head mask: the picture shows only where the alpha of the
// mask texture _ETCTex lets it, so that a square picture is drawn round.
//-- queue 3000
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
#ifdef FRAGMENT
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform sampler2D _ETCTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color * _Color;
    fragColor.a *= texture(_ETCTex, v_uv).a;
}
#endif
