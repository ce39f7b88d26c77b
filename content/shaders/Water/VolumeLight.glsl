// Light shafts in the water, drawn on the inner side of the water body's walls: the view ray
// through the water box is marched from where it enters to the wall, gathering light that
// scatters towards the eye. Each sample takes the caustic pattern along the still-water light
// ray (so bright lines become shafts) and the sun's shadow (so the ball casts a dark shaft).
// The walls' vertex alpha (1 at the bottom, 0 at the surface) softens both edges. The light is
// screened over the image rather than added, so the walls never wash out to full colour. Drawn after the
// water surface (queue 3100): the surface's colour already stands for the water seen from above,
// and glow added under it would be mostly hidden.
Shader "Water/VolumeLight"
Tags RenderType=Transparent Queue=3100
Pass
  Cull Front
  ZTest LEqual
  ZWrite Off
  Blend One OneMinusSrcColor
GLSL
uniform vec4 _BoundsMin;
uniform vec4 _BoundsMax;
uniform vec4 _WaterPlane;
uniform vec4 _Color;      // colour of the scattered light
uniform float _Density;   // scattering per unit of distance
uniform float _ShaftContrast;

#include "SunLight.glslinc"
#include "Caustics.glslinc"
#ifdef ZEL_VERTEX
out vec3 vWorld;
out float vAlpha;
void main() {
    vec4 world = zel_ObjectToWorld * vec4(zel_Position, 1.0);
    vWorld = world.xyz;
    vAlpha = zel_Color.a;
    // A hair towards the eye, so walls lying on the pool's own walls win the depth test.
    world.xyz += normalize(zel_CameraPos - world.xyz) * 0.01;
    gl_Position = zel_MatrixVP * world;
}
#endif
#ifdef ZEL_FRAGMENT
in vec3 vWorld;
in float vAlpha;

const int kSteps = 12;

void main() {
    vec3 eye = zel_CameraPos;
    vec3 toWall = vWorld - eye;
    float wallDist = length(toWall);
    vec3 dir = toWall / wallDist;
    // Where the ray enters the box (slab test); from inside, at the eye.
    vec3 safe = mix(dir, vec3(1e-6), lessThan(abs(dir), vec3(1e-6)));
    vec3 inv = 1.0 / safe;
    vec3 t0 = (_BoundsMin.xyz - eye) * inv, t1 = (_BoundsMax.xyz - eye) * inv;
    float enter = max(max(min(t0.x, t1.x), min(t0.y, t1.y)), min(t0.z, t1.z));
    enter = clamp(enter, 0.0, wallDist);
    float len = wallDist - enter;
    if (len <= 1e-4) discard;

    vec3 still = StillRefraction(SunTravel());

    // Inside the water everything a sample needs (its place on the caustic map, where its light
    // crossed the surface on the shadow map, its depth) is affine along the ray: taken at the
    // first and the last sample and interpolated, which leaves two look-ups a step.
    float step = len / float(kSteps);
    vec3 first = eye + dir * (enter + 0.5 * step);
    vec3 last = eye + dir * (wallDist - 0.5 * step);
    vec3 causticA = CausticCoord(first, still), causticB = CausticCoord(last, still);
    vec3 shadowA = SunShadowCoord(first - still * (causticA.z / -still.y));
    vec3 shadowB = SunShadowCoord(last - still * (causticB.z / -still.y));
    float gathered = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        float f = float(i) / float(kSteps - 1);
        vec3 caustic = mix(causticA, causticB, f);
        // Light dims on its way down.
        float reach = exp(-0.35 * max(caustic.z, 0.0));
        gathered += CausticGainAt(caustic, _ShaftContrast) * SunShadowAt(mix(shadowA, shadowB, f), false) * reach;
    }
    gathered *= step;
    float edges = smoothstep(0.0, 0.08, vAlpha) * (1.0 - smoothstep(0.8, 1.0, vAlpha));
    vec3 c = _Color.rgb * SunColor() * gathered * _Density * edges;
    // A soft limit, and screened over what lies behind rather than added to it: bright shafts
    // stay below white, and a wall already bright takes little more.
    zel_FragColor = vec4(1.0 - exp(-c), 1.0);
}
#endif
ENDGLSL
