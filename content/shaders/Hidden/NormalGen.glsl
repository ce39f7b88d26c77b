// Surface normals from the height map's central differences, stored signed in rgb (x along u,
// y up, z along v); the rim repeats its edge texels.
Shader "Hidden/NormalGen"
Pass
  Cull Off
  ZTest Always
  ZWrite Off
GLSL
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
#ifdef ZEL_VERTEX
void main() {
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
// Height units per texel step that tilt the normal by 45 degrees: ripples a few hundredths
// high read clearly without turning the surface into noise.
const float kSlope = 0.04;
void main() {
    // The pass covers the height map texel for texel; whole texels need no filtering.
    ivec2 last = ivec2(_MainTex_TexelSize.zw) - 1;
    ivec2 t = ivec2(gl_FragCoord.xy);
    float l = texelFetch(_MainTex, ivec2(max(t.x - 1, 0), t.y), 0).r;
    float r = texelFetch(_MainTex, ivec2(min(t.x + 1, last.x), t.y), 0).r;
    float d = texelFetch(_MainTex, ivec2(t.x, max(t.y - 1, 0)), 0).r;
    float u = texelFetch(_MainTex, ivec2(t.x, min(t.y + 1, last.y)), 0).r;
    vec3 n = normalize(vec3(l - r, 2.0 * kSlope, d - u));
    zel_FragColor = vec4(n, 1.0);
}
#endif
ENDGLSL
