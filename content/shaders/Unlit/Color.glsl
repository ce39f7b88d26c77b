// A flat colour, no lighting.
Shader "Unlit/Color"
Tags RenderType=Opaque Queue=Geometry
Pass
GLSL
uniform vec4 _Color;
#ifdef ZEL_VERTEX
void main() { gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0); }
#endif
#ifdef ZEL_FRAGMENT
void main() { zel_FragColor = _Color; }
#endif
ENDGLSL
