// A character burning away. _Cutout goes from 0 (whole) to 1 (gone): what the dissolve pattern
// _BurnTex (its red channel) holds below it is gone, and a band just above it glows in _BurnColor.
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
uniform sampler2D _BurnTex;
uniform vec4 _Color;
uniform vec4 _BurnColor;
uniform float _Cutout;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * _Color;
    float pattern = texture(_BurnTex, v_uv).r;
    if (_Cutout >= 1.0 || pattern < _Cutout) discard;
    float edge = _Cutout > 0.0 ? smoothstep(_Cutout, _Cutout + 0.1, pattern) : 1.0;
    fragColor = vec4(mix(_BurnColor.rgb, c.rgb, edge), c.a);
}
#endif
