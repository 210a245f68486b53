// A grey fade of the picture: _Amount blends from the colour (0) to grey (1), and _GrayTimes
// scales the grey.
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
uniform float _Amount;
uniform float _GrayTimes;
out vec4 fragColor;
void main() {
    vec3 c = texture(_MainTex, v_uv).rgb;
    float grey = dot(c, vec3(0.299, 0.587, 0.114)) * _GrayTimes;
    fragColor = vec4(mix(c, vec3(grey), clamp(_Amount, 0.0, 1.0)), 1.0);
}
#endif
