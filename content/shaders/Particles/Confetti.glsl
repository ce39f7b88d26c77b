// Paper confetti: flat, opaque-looking little squares in their own colours, laid over what is
// behind them (not added to it, so they show against a bright sky). Built like the additive
// particles: the normal holds each corner's offset, applied facing the camera.
Shader "Particles/Confetti"
Tags RenderType=Transparent Queue=Transparent
Pass
  Cull Off
  ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
GLSL
uniform vec4 _Color;
#ifdef ZEL_VERTEX
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = zel_UV;
    vColor = zel_Color;
    vec4 view = zel_MatrixV * zel_ObjectToWorld * vec4(zel_Position, 1.0);
    // A flutter: each piece is squashed by its own phase, as if turning over in the air.
    float phase = fract(dot(zel_Position, vec3(12.9898, 78.233, 37.719)));
    view.xy += zel_Normal.xy * vec2(1.0, 0.35 + 0.65 * abs(sin(phase * 6.2831)));
    gl_Position = zel_MatrixP * view;
}
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
in vec4 vColor;
void main() {
    vec2 d = abs(vUV - vec2(0.5)) * 2.0;
    float edge = max(d.x, d.y);
    float a = clamp((1.0 - edge) * 8.0, 0.0, 1.0);
    zel_FragColor = vec4(_Color.rgb * vColor.rgb, _Color.a * clamp(vColor.a * 2.0, 0.0, 1.0) * a);
}
#endif
ENDGLSL
