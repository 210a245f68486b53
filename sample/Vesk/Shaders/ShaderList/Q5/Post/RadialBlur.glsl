// A blur along the lines through _CenterPos (x and y in 0..1 of the picture); _Amount is how far
// the taps reach towards the centre, 1 being a tenth of the way.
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
uniform vec4 _CenterPos;
uniform float _Amount;
out vec4 fragColor;
void main() {
    vec2 toCentre = (_CenterPos.xy - v_uv) * (0.1 * _Amount / 9.0);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 10; ++i) sum += texture(_MainTex, v_uv + toCentre * float(i)).rgb;
    fragColor = vec4(sum / 10.0, 1.0);
}
#endif
