// The water surface: raised by the simulation's height map, lit with its normal map, and a
// fresnel mix of the water's own colour with the sky and the planar reflection.
Shader "Water/Surface"
Tags RenderType=Transparent Queue=Transparent
Pass Forward
  Cull Off
  ZTest LEqual
  ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
GLSL
uniform sampler2D _LiquidHeightMap;
uniform sampler2D _LiquidNormalMap;
uniform sampler2D _LiquidReflectMap;
uniform vec4 _LiquidArea;
uniform vec4 _Color;         // shallow water, alpha: opacity seen from straight above
uniform vec4 _DeepColor;
uniform vec4 _SkyColor;
uniform float _HeightScale;  // world units per unit of simulated height
uniform float _ReflectionWeight;
uniform float _Distortion;
uniform float _Glossiness;
uniform float _NormalStrength;  // > 1 steepens the ripples' shading beyond their true slope

// Where a world point lies on the simulation's maps; the mesh's own uv until an area is known.
vec2 AreaUV(vec3 world, vec2 fallback) {
    vec2 size = _LiquidArea.zw - _LiquidArea.xy;
    if (size.x <= 0.0 || size.y <= 0.0) return fallback;
    return (world.xz - _LiquidArea.xy) / size;
}
#ifdef ZEL_VERTEX
out vec3 vWorld;
out vec2 vArea;
out vec4 vClip;
void main() {
    vec4 world = zel_ObjectToWorld * vec4(zel_Position, 1.0);
    vArea = AreaUV(world.xyz, zel_UV);
    world.y += textureLod(_LiquidHeightMap, vArea, 0.0).r * _HeightScale;
    vWorld = world.xyz;
    vClip = zel_MatrixVP * world;
    gl_Position = vClip;
}
#endif
#ifdef ZEL_FRAGMENT
in vec3 vWorld;
in vec2 vArea;
in vec4 vClip;
void main() {
    vec3 n = texture(_LiquidNormalMap, vArea).xyz;
    n = dot(n, n) > 0.25 ? normalize(n) : vec3(0.0, 1.0, 0.0);
    n = normalize(vec3(n.x * _NormalStrength, n.y, n.z * _NormalStrength));
    vec3 v = normalize(zel_CameraPos - vWorld);
    if (dot(v, vec3(0.0, 1.0, 0.0)) < 0.0) n.y = -n.y;  // seen from below the surface
    float facing = max(dot(n, v), 0.0);
    float fresnel = 0.08 + 0.92 * pow(1.0 - facing, 5.0);

    // The sky seen in the water: paler towards the horizon, deeper overhead.
    vec3 r = reflect(-v, n);
    vec3 sky = _SkyColor.rgb * mix(1.15, 0.7, clamp(r.y, 0.0, 1.0));
    vec2 screen = vClip.xy / vClip.w * 0.5 + 0.5 + n.xz * _Distortion;
    vec3 reflection = mix(sky, texture(_LiquidReflectMap, screen).rgb, _ReflectionWeight);

    vec3 l = normalize(zel_LightDir.xyz);
    float diffuse = 0.35 + 0.75 * max(dot(n, l), 0.0);
    vec3 body = mix(_DeepColor.rgb, _Color.rgb, facing) * (zel_AmbientColor.rgb + zel_LightColor.rgb * diffuse);
    float spec = pow(max(dot(reflect(-l, n), v), 0.0), 8.0 + 248.0 * _Glossiness);
    vec3 c = mix(body, reflection, fresnel) + zel_LightColor.rgb * spec;
    c = zel_ApplyFog(c, distance(vWorld, zel_CameraPos));
    zel_FragColor = vec4(c, mix(_Color.a, 1.0, fresnel));
}
#endif
ENDGLSL
