<>
 	<\>
<EFFECT>
	Light scattering: rays from the sun (x, y of g_Vec4_Param1) through the gaps of the occluder
	mask in the extra picture. g_Vec4_Param2 is density, weight, decay and the number of samples;
	g_Float_Param1 the exposure, g_Float_Param2 an offset taken off the rays.
	<SAMPLER> <NAME> "g_Textur_SRC" <\NAME> <FILTER> "POINT" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<SAMPLER> <NAME> "g_Textur_EXTRA" <\NAME> <FILTER> "LINEAR" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<COMMON> "
// The previous effect's picture, read only where it holds valid pixels (at its canvas's
// coordinates: the target may hold the canvas's corner alone).
vec4 Src(vec2 uv) { return texture(g_Textur_SRC, min(uv, u_SrcScale - 0.5 / u_Screen) * u_SrcFrame); }
" <\COMMON>
	<TECHNIQUE>
		<NAME> "RenderPost" <\NAME>
		<PASS>
			<NAME> "Scatter" <\NAME>
			<BLEND> "OFF" <\BLEND>
			<LAYOUT> "POST" <\LAYOUT>
			<FRAGMENT> "
void main() {
  vec4 q = g_Vec4_Param2;
  int samples = int(clamp(q.w, 1.0, 128.0));
  vec2 uv = v_Tex1;
  vec2 step = (uv - g_Vec4_Param1.xy) * q.x / float(samples);
  float illumination = 1.0;
  vec3 rays = vec3(0.0);
  for (int i = 0; i < 128; ++i) {
    if (i >= samples) break;
    uv -= step;
    rays += texture(g_Textur_EXTRA, uv).rgb * illumination * q.y;
    illumination *= q.z;
  }
  vec4 c = Src(v_Tex0);
  o_Color = vec4(clamp(c.rgb + max(rays * g_Float_Param1 - vec3(g_Float_Param2), 0.0), 0.0, 1.0), c.a);
}
" <\FRAGMENT>
		<\PASS>
	<\TECHNIQUE>
<\EFFECT>
