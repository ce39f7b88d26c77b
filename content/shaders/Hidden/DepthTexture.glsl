// The camera depth texture: linear eye depth divided by the far plane, in red.
Shader "Hidden/DepthTexture"
Pass
GLSL
#ifdef ZEL_VERTEX
out float vDepth;
void main() {
    vec4 view = zel_MatrixV * zel_ObjectToWorld * vec4(zel_Position, 1.0);
    vDepth = -view.z * zel_ProjectionParams.w;
    gl_Position = zel_MatrixP * view;
}
#endif
#ifdef ZEL_FRAGMENT
in float vDepth;
void main() { zel_FragColor = vec4(vDepth, vDepth, vDepth, 1.0); }
#endif
ENDGLSL
