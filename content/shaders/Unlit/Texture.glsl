// Main texture times main colour, no lighting.
Shader "Unlit/Texture"
Tags RenderType=Opaque Queue=Geometry
Pass
GLSL
uniform vec4 _Color;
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
void main() { zel_FragColor = _Color * texture(_MainTex, vUV); }
#endif
ENDGLSL
