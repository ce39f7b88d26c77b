// The caustic map: the flat grid at the water surface, each vertex moved to where its light
// lands after refraction through the simulated surface normal, minus where it would land through
// still water. The brightness of a texel is how much the surface squeezed the light into it (the
// area of a grid triangle before bending over its area after), added up where triangles fold.
// 1 means still water; 0 is outside the water.
Shader "Water/Caustic"
Pass
  Cull Off
  ZTest Always
  ZWrite Off
  Blend One One
GLSL
uniform sampler2D _LiquidNormalMap;
uniform vec4 _LiquidArea;
uniform float _FloorDepth;           // how far below the surface the light is focused
uniform float _RefractionRatio;      // air over water, about 0.75
#include "SunLight.glslinc"
#ifdef ZEL_VERTEX
out vec3 vStill;
out vec3 vBent;
void main() {
    vec4 world = zel_ObjectToWorld * vec4(zel_Position, 1.0);
    vec2 size = _LiquidArea.zw - _LiquidArea.xy;
    vec3 n = vec3(0.0, 1.0, 0.0);
    if (size.x > 0.0 && size.y > 0.0) {
        vec3 m = textureLod(_LiquidNormalMap, (world.xz - _LiquidArea.xy) / size, 0.0).xyz;
        if (dot(m, m) > 0.25) n = normalize(m);
    }
    vec3 l = SunTravel();
    if (l.y > -0.05) l = vec3(0.0, -1.0, 0.0);  // light from below the horizon: straight down
    vec3 still = refract(l, vec3(0.0, 1.0, 0.0), _RefractionRatio);
    vec3 bent = refract(l, n, _RefractionRatio);
    if (bent.y > -0.05) bent = still;
    vStill = world.xyz + still * (_FloorDepth / -still.y);
    vBent = world.xyz + bent * (_FloorDepth / -bent.y);
    // Stored at the surface point whose still-water ray reaches the floor where the bent one
    // does, so a receiver at any depth looks its pattern up along the still-water ray.
    vec3 shifted = world.xyz + (vBent - vStill);
    gl_Position = zel_MatrixVP * vec4(shifted.x, world.y, shifted.z, 1.0);
}
#endif
#ifdef ZEL_FRAGMENT
in vec3 vStill;
in vec3 vBent;
void main() {
    float before = length(cross(dFdx(vStill), dFdy(vStill)));
    float after = length(cross(dFdx(vBent), dFdy(vBent)));
    float gain = after > 1e-12 ? before / after : 4.0;
    zel_FragColor = vec4(vec3(min(gain, 4.0)), 1.0);
}
#endif
ENDGLSL
