// A ribbon behind a moving object. Vertices come in pairs on the trail's points; the normal is
// the trail's direction there and the tangent's w the signed half width, so the ribbon opens
// across the line of sight of whichever camera draws it.
Shader "Particles/Trail"
Tags RenderType=Transparent Queue=Transparent
Pass
  Cull Off
  ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
GLSL
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef ZEL_VERTEX
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = zel_UV;
    vColor = zel_Color;
    vec4 view = zel_MatrixV * zel_ObjectToWorld * vec4(zel_Position, 1.0);
    vec3 along = (zel_MatrixV * zel_ObjectToWorld * vec4(zel_Normal, 0.0)).xyz;
    vec3 side = cross(along, view.xyz);
    float l = length(side);
    side = l > 1e-6 ? side / l : vec3(1.0, 0.0, 0.0);
    view.xyz += side * zel_Tangent.w;
    gl_Position = zel_MatrixP * view;
}
#endif
#ifdef ZEL_FRAGMENT
in vec2 vUV;
in vec4 vColor;
void main() { zel_FragColor = _Color * vColor * texture(_MainTex, vUV); }
#endif
ENDGLSL
