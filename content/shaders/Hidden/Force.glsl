// Disturbances drawn by the water's sampling camera, which looks down from the surface: each
// covered texel of the current state is pressed down to the shape of the submerged geometry,
// deepening over its first few hundredths of a unit below the waterline to −"internal_Force".
// The depth test keeps the shallowest surface, and setting rather than adding keeps an object
// that moves every frame from digging an ever deeper hole.
Shader "Hidden/Force"
Pass
  Cull Off
  ZTest LEqual
  ZWrite On
GLSL
uniform float internal_Force;
#ifdef ZEL_VERTEX
void main() {
    gl_Position = zel_MatrixMVP * vec4(zel_Position, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
// World units below the waterline over which the press reaches its full depth.
const float kRamp = 0.2;
void main() {
    // Orthographic, near plane at the surface: window depth is linear in distance.
    float depth = gl_FragCoord.z * zel_ProjectionParams.z;
    float press = internal_Force * smoothstep(0.0, kRamp, depth);
    zel_FragColor = vec4(-press, 0.0, 0.0, 1.0);
}
#endif
ENDGLSL
