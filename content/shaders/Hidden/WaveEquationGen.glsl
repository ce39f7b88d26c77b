// One step of the damped wave equation on the height field (red channel, signed):
// next = x·current + y·previous + z·(sum of the four neighbours w apart), times the mask.
// Outside the texture the height is 0, so the rim holds still and waves bounce off it.
Shader "Hidden/WaveEquationGen"
Pass
  Cull Off
  ZTest Always
  ZWrite Off
GLSL
uniform sampler2D _MainTex;
uniform sampler2D _PreTex;
uniform sampler2D _Mask;
uniform vec4 _WaveParams;
#ifdef ZEL_VERTEX
out vec2 vUV;
void main() {
    vUV = zel_UV;
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
float Height(vec2 uv) {
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
    return inside ? texture(_MainTex, uv).r : 0.0;
}
void main() {
    float w = _WaveParams.w;
    float current = texture(_MainTex, vUV).r;
    float previous = texture(_PreTex, vUV).r;
    float neighbours = Height(vUV + vec2(w, 0.0)) + Height(vUV - vec2(w, 0.0)) +
                       Height(vUV + vec2(0.0, w)) + Height(vUV - vec2(0.0, w));
    float next = _WaveParams.x * current + _WaveParams.y * previous + _WaveParams.z * neighbours;
    zel_FragColor = vec4(next * texture(_Mask, vUV).r, 0.0, 0.0, 1.0);
}
#endif
ENDGLSL
