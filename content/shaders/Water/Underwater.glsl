// Lit surfaces of the pool and what floats in it: main colour and texture, the sun's shadow from
// its shadow map, and below the water plane the caustic pattern, fading with depth; there the
// shadow, like the caustics, follows the refracted ray.
Shader "Water/Underwater"
Tags RenderType=Opaque Queue=Geometry
Pass Forward
  Cull Back
  ZTest LEqual
  ZWrite On
GLSL
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _CausticStrength;
#include "SunLight.glslinc"
#include "Caustics.glslinc"
#ifdef ZEL_VERTEX
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
// The places on the shadow and caustic maps are affine in the world position, so they are found
// per vertex and interpolated exactly; the shadow's for a point above the water and, for one
// below, where its refracted light crossed the surface.
out vec3 vShadowAbove;
out vec3 vShadowBelow;
out vec3 vCaustic;
void main() {
    vec4 world = zel_ObjectToWorld * vec4(zel_Position, 1.0);
    vWorld = world.xyz;
    vUV = zel_UV;
    vColor = zel_Color;
    vNormal = mat3(transpose(zel_WorldToObject)) * zel_Normal;
    vec3 still = StillRefraction(SunTravel());
    vCaustic = CausticCoord(world.xyz, still);
    vShadowAbove = SunShadowCoord(world.xyz);
    vShadowBelow = SunShadowCoord(world.xyz - still * (vCaustic.z / -still.y));
    gl_Position = zel_MatrixVP * world;
}
#endif
#ifdef ZEL_FRAGMENT
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
in vec3 vShadowAbove;
in vec3 vShadowBelow;
in vec3 vCaustic;
void main() {
    vec3 albedo = (_Color * texture(_MainTex, vUV) * vColor).rgb;
    float diffuse = max(dot(normalize(vNormal), -SunTravel()), 0.0);
    float sun = 0.0;
    if (diffuse > 0.0) {  // no look-ups where the sun does not shine anyway
        bool below = HasCaustics() && vCaustic.z > 0.0;
        float contrast = _CausticIntensity * _CausticStrength;
        float caustic = contrast != 0.0 ? CausticGainAt(vCaustic, contrast) : 1.0;
        sun = diffuse * SunShadowAt(below ? vShadowBelow : vShadowAbove, true) * caustic;
    }
    vec3 c = albedo * (zel_AmbientColor.rgb + SunColor() * sun);
    c = zel_ApplyFog(c, distance(vWorld, zel_CameraPos));
    zel_FragColor = vec4(c, 1.0);
}
#endif
ENDGLSL
