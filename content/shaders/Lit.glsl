// The default lit shader: main colour and texture, one directional light, ambient, fog.
Shader "Lit"
Tags RenderType=Opaque Queue=Geometry
Pass Forward
  Cull Back
  ZTest LEqual
  ZWrite On
GLSL
uniform vec4 _Color;
uniform sampler2D _MainTex;
#include "LitSurface.glslinc"
void main() {
    vec4 albedo = _Color * texture(_MainTex, vUV) * vColor;
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, normalize(zel_LightDir.xyz)), 0.0);
    vec3 c = albedo.rgb * (zel_AmbientColor.rgb + zel_LightColor.rgb * diffuse);
    c = zel_ApplyFog(c, distance(vWorld, zel_CameraPos));
    zel_FragColor = vec4(c, albedo.a);
}
#endif
ENDGLSL
