// Surface normals from the height map's differences, stored signed in rgb (x along u, y up,
// z along v). Heights are world units; "_TexelWorldSize" gives a texel's world size along u and
// v, so the slope is the true one for any size of water. Inside, central differences; at the
// rim, one-sided ones between the edge texel and its inner neighbour.
Shader "Hidden/NormalGen"
Pass
  Cull Off
  ZTest Always
  ZWrite Off
GLSL
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _TexelWorldSize;
#ifdef ZEL_VERTEX
void main() {
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
void main() {
    // The pass covers the height map texel for texel; whole texels need no filtering.
    ivec2 last = ivec2(_MainTex_TexelSize.zw) - 1;
    ivec2 t = ivec2(gl_FragCoord.xy);
    ivec2 lo = max(t - 1, ivec2(0));
    ivec2 hi = min(t + 1, last);
    float l = texelFetch(_MainTex, ivec2(lo.x, t.y), 0).r;
    float r = texelFetch(_MainTex, ivec2(hi.x, t.y), 0).r;
    float d = texelFetch(_MainTex, ivec2(t.x, lo.y), 0).r;
    float u = texelFetch(_MainTex, ivec2(t.x, hi.y), 0).r;
    // A texture one texel across has no slope that way (l == r).
    vec2 span = vec2(max(hi - lo, ivec2(1))) * max(_TexelWorldSize.xy, vec2(1e-6));
    vec3 n = normalize(vec3((l - r) / span.x, 1.0, (d - u) / span.y));
    zel_FragColor = vec4(n, 1.0);
}
#endif
ENDGLSL
