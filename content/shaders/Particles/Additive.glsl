// Soft round particles added onto what is behind them. Each quad's four vertices sit at the
// particle's centre; the normal holds the corner offset, applied facing the camera.
Shader "Particles/Additive"
Tags RenderType=Transparent Queue=Transparent
Pass
  Cull Off
  ZWrite Off
  Blend SrcAlpha One
GLSL
uniform vec4 _Color;
#ifdef ZEL_VERTEX
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = zel_UV;
    vColor = zel_Color;
    vec4 view = zel_MatrixV * zel_ObjectToWorld * vec4(zel_Position, 1.0);
    view.xy += zel_Normal.xy;
    gl_Position = zel_MatrixP * view;
}
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
in vec4 vColor;
void main() {
    float r = length(vUV - vec2(0.5)) * 2.0;
    float a = clamp(1.0 - r, 0.0, 1.0);
    zel_FragColor = vec4(_Color.rgb * vColor.rgb, _Color.a * vColor.a * a);
}
#endif
ENDGLSL
