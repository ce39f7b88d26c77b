// Light shafts in the water, drawn on the inner side of the water body's walls: the view ray
// through the water box is marched from where it enters to the wall, gathering light that
// scatters towards the eye. Each sample takes the caustic pattern along the still-water light
// ray (so bright lines become shafts) and the sun's shadow (so the ball casts a dark shaft).
// The walls' vertex alpha (1 at the bottom, 0 at the surface) softens both edges.
Shader "Water/VolumeLight"
Tags RenderType=Transparent Queue=Transparent
Pass
  Cull Front
  ZTest LEqual
  ZWrite Off
  Blend One One
GLSL
uniform vec4 _BoundsMin;
uniform vec4 _BoundsMax;
uniform vec4 _WaterPlane;
uniform vec4 _Color;      // colour of the scattered light
uniform float _Density;   // scattering per unit of distance
uniform float _ShaftContrast;
uniform float _RefractionRatio;

uniform sampler2D internalShadowMap;
uniform vec4 internalWorldLightPos;
uniform mat4 internalWorldLightMV;
uniform mat4 internalWorldLightVP;
uniform vec4 internalProjectionParams;
uniform vec4 internalWorldLightColor;
uniform float internalBias;

uniform sampler2D _CausticMap;
uniform vec4 _CausticRange;
uniform vec4 _CausticDepthRange;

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

float SunLit(vec3 world) {
    if (internalProjectionParams.z <= 0.0) return 1.0;
    vec4 view = internalWorldLightMV * vec4(world, 1.0);
    vec4 clip = internalWorldLightVP * view;
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 1.0;
    float own = -view.z * internalProjectionParams.w - internalBias;
    float stored = texture(internalShadowMap, uv).r;
    return clamp(1.0 + (stored - own) / internalProjectionParams.x, 0.0, 1.0);
}

// How strongly the surface focuses light into the shaft through `world` (1: still water).
float Shaft(vec3 world, vec3 still) {
    float depth = _WaterPlane.w - world.y;
    vec3 atSurface = world - still * (depth / -still.y);
    vec2 uv = (atSurface.xz - _CausticRange.xy) / (2.0 * max(_CausticRange.zw, vec2(1e-4))) + 0.5;
    float gain = texture(_CausticMap, clamp(uv, 0.0, 1.0)).r;
    float fade = 1.0 - smoothstep(_CausticDepthRange.x, _CausticDepthRange.y, depth);
    return max(1.0 + (gain - 1.0) * _ShaftContrast * fade, 0.0);
}

const int kSteps = 24;

void main() {
    vec3 eye = zel_CameraPos;
    vec3 toWall = vWorld - eye;
    float wallDist = length(toWall);
    vec3 dir = toWall / wallDist;
    // Where the ray enters the box (slab test); from inside, at the eye.
    vec3 inv = 1.0 / (abs(dir) < vec3(1e-6) ? sign(dir + 1e-9) * 1e-6 : dir);
    vec3 t0 = (_BoundsMin.xyz - eye) * inv, t1 = (_BoundsMax.xyz - eye) * inv;
    float enter = max(max(min(t0.x, t1.x), min(t0.y, t1.y)), min(t0.z, t1.z));
    enter = clamp(enter, 0.0, wallDist);
    float len = wallDist - enter;
    if (len <= 1e-4) discard;

    bool sun = internalProjectionParams.z > 0.0;
    vec3 travel = sun ? normalize(internalWorldLightPos.xyz) : -normalize(zel_LightDir.xyz);
    vec3 lightColor = sun ? internalWorldLightColor.rgb : zel_LightColor.rgb;
    vec3 still = refract(travel, vec3(0.0, 1.0, 0.0), _RefractionRatio);
    if (still.y > -0.05) still = vec3(0.0, -1.0, 0.0);

    float step = len / float(kSteps);
    float gathered = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        vec3 q = eye + dir * (enter + (float(i) + 0.5) * step);
        float depth = _WaterPlane.w - q.y;
        // Light dims on its way down.
        float reach = exp(-0.35 * max(depth, 0.0));
        gathered += Shaft(q, still) * SunLit(q) * reach * step;
    }
    float edges = smoothstep(0.0, 0.08, vAlpha) * (1.0 - smoothstep(0.8, 1.0, vAlpha));
    vec3 c = _Color.rgb * lightColor * gathered * _Density * edges;
    zel_FragColor = vec4(c, 1.0);
}
#endif
ENDGLSL
