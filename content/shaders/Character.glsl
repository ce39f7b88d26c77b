// The player character: lit like "Lit", with the body and the shorts painted in the chosen
// look's colours. The mesh's vertex alpha says which: 0.5 the body, 0 the shorts, 1 keeps the
// vertex colour (eyes, gloves, shoes, hats).
Shader "Character"
Tags RenderType=Opaque Queue=Geometry
Pass Forward
  Cull Back
  ZTest LEqual
  ZWrite On
GLSL
uniform vec4 _Color;
uniform vec4 _BodyColor;
uniform vec4 _AccentColor;
uniform sampler2D _MainTex;
#include "LitSurface.glslinc"
void main() {
    vec3 paint = vColor.rgb;
    if (vColor.a < 0.25) paint = _AccentColor.rgb;
    else if (vColor.a < 0.75) paint = _BodyColor.rgb;
    vec4 albedo = _Color * texture(_MainTex, vUV) * vec4(paint, 1.0);
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, normalize(zel_LightDir.xyz)), 0.0);
    vec3 c = albedo.rgb * (zel_AmbientColor.rgb + zel_LightColor.rgb * diffuse);
    c = zel_ApplyFog(c, distance(vWorld, zel_CameraPos));
    zel_FragColor = vec4(c, 1.0);
}
#endif
ENDGLSL
