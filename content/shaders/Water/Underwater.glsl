// Lit surfaces of the pool and what swims in it: tiles (or a plain colour), the sun's shadow
// from its shadow map, and below the water plane the caustic pattern, fading with depth.
Shader "Water/Underwater"
Tags RenderType=Opaque Queue=Geometry
Pass Forward
  Cull Back
  ZTest LEqual
  ZWrite On
GLSL
uniform vec4 _Color;
uniform vec4 _GroutColor;
uniform float _TileSize;  // 0: no tiles
uniform float _CausticStrength;
uniform float _RefractionRatio;

uniform sampler2D internalShadowMap;
uniform vec4 internalWorldLightPos;
uniform mat4 internalWorldLightMV;
uniform mat4 internalWorldLightVP;
uniform vec4 internalProjectionParams;
uniform vec4 internalWorldLightColor;
uniform float internalBias;

uniform sampler2D _CausticMap;
uniform vec4 _CausticPlane;
uniform vec4 _CausticRange;
uniform vec4 _CausticDepthRange;
uniform float _CausticIntensity;

#ifdef ZEL_VERTEX
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = zel_ObjectToWorld * vec4(zel_Position, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(transpose(zel_WorldToObject)) * zel_Normal;
    gl_Position = zel_MatrixVP * world;
}
#endif
#ifdef ZEL_FRAGMENT
in vec3 vNormal;
in vec3 vWorld;

bool HasSun() { return internalProjectionParams.z > 0.0; }

// 1 where the sun reaches the point, 0 in shadow; 3×3 taps soften the edge. The stored and the
// own depth are distances from the light over its far clip; the own one is moved towards the
// light by the bias, and the comparison ramps over the first parameter (0.01 of the range).
float SunShadow(vec3 world) {
    if (!HasSun()) return 1.0;
    vec4 view = internalWorldLightMV * vec4(world, 1.0);
    vec4 clip = internalWorldLightVP * view;
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 1.0;
    float own = -view.z * internalProjectionParams.w - internalBias;
    vec2 texel = 1.0 / vec2(textureSize(internalShadowMap, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float stored = texture(internalShadowMap, uv + vec2(x, y) * texel).r;
            lit += clamp(1.0 + (stored - own) / internalProjectionParams.x, 0.0, 1.0);
        }
    return lit / 9.0;
}

// The caustic map's gain at a point under the water (1: still water), traced back up to the
// surface along the still-water ray, faded out over the depth range.
float Caustic(vec3 world, vec3 lightTravel) {
    float depth = _CausticPlane.w - world.y;
    if (depth <= 0.0 || _CausticRange.z <= 0.0) return 1.0;
    vec3 still = refract(lightTravel, vec3(0.0, 1.0, 0.0), _RefractionRatio);
    vec3 atSurface = world - still * (depth / -still.y);
    vec2 uv = (atSurface.xz - _CausticRange.xy) / (2.0 * _CausticRange.zw) + 0.5;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 1.0;
    float gain = texture(_CausticMap, uv).r;
    float fade = 1.0 - smoothstep(_CausticDepthRange.x, _CausticDepthRange.y, depth);
    return 1.0 + (gain - 1.0) * _CausticIntensity * _CausticStrength * fade;
}

void main() {
    vec3 albedo = _Color.rgb;
    if (_TileSize > 0.0) {
        // Grout lines on the two axes that lie across the surface.
        vec3 an = abs(normalize(vNormal));
        vec2 p = an.y > 0.5 ? vWorld.xz : (an.x > 0.5 ? vWorld.zy : vWorld.xy);
        vec2 f = abs(fract(p / _TileSize) - 0.5);
        float edge = smoothstep(0.44, 0.47, max(f.x, f.y));
        albedo = mix(albedo, _GroutColor.rgb, edge);
    }
    vec3 travel = HasSun() ? normalize(internalWorldLightPos.xyz) : -normalize(zel_LightDir.xyz);
    vec3 lightColor = HasSun() ? internalWorldLightColor.rgb : zel_LightColor.rgb;
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -travel), 0.0);
    float sun = diffuse * SunShadow(vWorld) * max(Caustic(vWorld, travel), 0.0);
    vec3 c = albedo * (zel_AmbientColor.rgb + lightColor * sun);
    c = zel_ApplyFog(c, distance(vWorld, zel_CameraPos));
    zel_FragColor = vec4(c, 1.0);
}
#endif
ENDGLSL
