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
out vec2 vUV;
void main() {
    vUV = zel_UV;
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
// Height units per texel step that tilt the normal by 45 degrees: ripples a few hundredths
// high read clearly without turning the surface into noise.
const float kSlope = 0.04;
void main() {
    vec2 t = _MainTex_TexelSize.xy;
    float l = texture(_MainTex, vUV - vec2(t.x, 0.0)).r;
    float r = texture(_MainTex, vUV + vec2(t.x, 0.0)).r;
    float d = texture(_MainTex, vUV - vec2(0.0, t.y)).r;
    float u = texture(_MainTex, vUV + vec2(0.0, t.y)).r;
    vec3 n = normalize(vec3(l - r, 2.0 * kSlope, d - u));
    zel_FragColor = vec4(n, 1.0);
}
#endif
ENDGLSL
