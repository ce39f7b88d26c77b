// Debug lines in their vertex colours, drawn over everything.
Shader "Hidden/Lines"
Tags Queue=Overlay
Pass
  Cull Off
  ZTest Always
  ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
GLSL
#ifdef ZEL_VERTEX
out vec4 vColor;
void main() {
    vColor = zel_Color;
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
in vec4 vColor;
void main() { zel_FragColor = vColor; }
#endif
ENDGLSL
