// Turns the picture around a centre: _CenterRadius holds the centre (x, y in 0..1) and the radius
// (z, in the picture's height); the turn is _Angle radians at the centre, falling to none at the
// radius, and sways with time: _TimeOffset is the clock time it started at, _TimeScale its speed.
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
uniform vec4 _CenterRadius;
uniform float _Angle;
uniform float _TimeScale;
uniform float _TimeOffset;
uniform float u_time;
out vec4 fragColor;
void main() {
    vec2 size = vec2(textureSize(_MainTex, 0));
    float aspect = size.x / max(size.y, 1.0);
    vec2 d = (v_uv - _CenterRadius.xy) * vec2(aspect, 1.0);
    float fall = _CenterRadius.z > 0.0 ? max(0.0, 1.0 - length(d) / _CenterRadius.z) : 0.0;
    float sway = 0.75 + 0.25 * cos((u_time - _TimeOffset) * _TimeScale);
    float turn = _Angle * fall * fall * sway;
    float s = sin(turn), c = cos(turn);
    vec2 turned = vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    fragColor = vec4(texture(_MainTex, _CenterRadius.xy + turned / vec2(aspect, 1.0)).rgb, 1.0);
}
#endif
