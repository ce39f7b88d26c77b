// Disturbances drawn by the water's sampling camera: every covered texel of the current state is
// pushed down by "internal_Force" (added, so overlapping stamps add up).
Shader "Hidden/Force"
Pass
  Cull Off
  ZTest Always
  ZWrite Off
  Blend One One
GLSL
uniform float internal_Force;
#ifdef ZEL_VERTEX
void main() {
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
void main() { zel_FragColor = vec4(-internal_Force, 0.0, 0.0, 0.0); }
#endif
ENDGLSL
