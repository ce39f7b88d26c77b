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
uniform vec4 _MainTex_TexelSize;
#ifdef ZEL_VERTEX
out vec2 vUV;
void main() {
    vUV = zel_UV;
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;  // unused: texel centres come from the fragment position, exactly
float Height(vec2 uv) {
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
    return inside ? texture(_MainTex, uv).r : 0.0;
}
void main() {
    // The interpolated uv misses texel centres by a rounding error, and a bilinear fetch there
    // blends in a little of the neighbours every step; the pass covers its source exactly.
    vec2 uv = gl_FragCoord.xy * _MainTex_TexelSize.xy;
    float w = _WaveParams.w;
    float current = texture(_MainTex, uv).r;
    float previous = texture(_PreTex, uv).r;
    float neighbours = Height(uv + vec2(w, 0.0)) + Height(uv - vec2(w, 0.0)) +
                       Height(uv + vec2(0.0, w)) + Height(uv - vec2(0.0, w));
    float next = _WaveParams.x * current + _WaveParams.y * previous + _WaveParams.z * neighbours;
    zel_FragColor = vec4(next * texture(_Mask, uv).r, 0.0, 0.0, 1.0);
}
#endif
ENDGLSL
