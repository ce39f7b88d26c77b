// Main texture times main colour and vertex colour, alpha-blended, for trails and effects.
Shader "Unlit/Transparent"
Tags RenderType=Transparent Queue=Transparent
Pass
  Cull Off
  ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
GLSL
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef ZEL_VERTEX
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = zel_UV;
    vColor = zel_Color;
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
in vec4 vColor;
void main() { zel_FragColor = _Color * vColor * texture(_MainTex, vUV); }
#endif
ENDGLSL
