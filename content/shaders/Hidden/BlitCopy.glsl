// Copies the source texture over the whole target.
Shader "Hidden/BlitCopy"
Pass
  Cull Off
  ZTest Always
  ZWrite Off
GLSL
uniform sampler2D _MainTex;
#ifdef ZEL_VERTEX
out vec2 vUV;
void main() {
    vUV = zel_UV;
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
void main() { zel_FragColor = texture(_MainTex, vUV); }
#endif
ENDGLSL
