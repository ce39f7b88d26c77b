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
void main() {
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
ivec2 size;
float Height(ivec2 t) {
    bool inside = all(greaterThanEqual(t, ivec2(0))) && all(lessThan(t, size));
    return inside ? texelFetch(_MainTex, t, 0).r : 0.0;
}
void main() {
    // Whole texels, read without filtering: the pass covers its source texel for texel, and
    // the neighbours lie w texture units (a whole number of texels) away. An interpolated uv
    // would miss texel centres by a rounding error and blend a little of the neighbours in
    // every step.
    size = ivec2(_MainTex_TexelSize.zw);
    ivec2 t = ivec2(gl_FragCoord.xy);
    // w is the step along the longer side; texels are square in the world, so the neighbours
    // lie as many texels away along the shorter side too.
    int step = max(1, int(floor(_WaveParams.w * max(_MainTex_TexelSize.z, _MainTex_TexelSize.w) + 0.5)));
    ivec2 du = ivec2(step, 0);
    ivec2 dv = ivec2(0, step);
    float current = texelFetch(_MainTex, t, 0).r;
    float previous = texelFetch(_PreTex, t, 0).r;
    float neighbours = Height(t + du) + Height(t - du) + Height(t + dv) + Height(t - dv);
    float next = _WaveParams.x * current + _WaveParams.y * previous + _WaveParams.z * neighbours;
    vec2 uv = gl_FragCoord.xy * _MainTex_TexelSize.xy;
    zel_FragColor = vec4(next * texture(_Mask, uv).r, 0.0, 0.0, 1.0);
}
#endif
ENDGLSL
