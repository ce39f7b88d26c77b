// The sun's shadow map: every opaque object writes its distance from the light, divided by the
// light camera's far clip distance, into red (alpha 1). The clear colour (1, 1, 1, 0) reads as
// "nothing in the way" at the far plane. The colour buffer is half-float, so plain linear depth
// keeps about three decimal digits over the whole range, enough for a pool-sized view.
Shader "Hidden/ShadowMapRender"
Pass Opaque
  Tags RenderType=Opaque
  Cull Back
  ZTest LEqual
  ZWrite On
GLSL
#ifdef ZEL_VERTEX
out float vDepth;
void main() {
    vec4 view = zel_MatrixV * (zel_ObjectToWorld * vec4(zel_Position, 1.0));
    vDepth = -view.z * zel_ProjectionParams.w;
    gl_Position = zel_MatrixP * view;
}
#endif
#ifdef ZEL_FRAGMENT
in float vDepth;
void main() { zel_FragColor = vec4(vDepth, vDepth, vDepth, 1.0); }
#endif
ENDGLSL
