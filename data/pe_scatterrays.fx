<>
 	<\>
<EFFECT>
	Light scattering at a quarter of the size, the rays alone: from the sun (x, y of g_Vec4_Param1)
	through the gaps of the occluder mask in the extra picture. g_Vec4_Param2 is density,
	weight, decay and the number of samples; g_Float_Param1 the exposure, g_Float_Param2 an
	offset taken off the rays. A bloom combine stretches them back and lays them over the picture.
	<SAMPLER> <NAME> "g_Textur_EXTRA" <\NAME> <FILTER> "LINEAR" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<TECHNIQUE>
		<NAME> "RenderPost" <\NAME>
		<PASS>
			<NAME> "Rays" <\NAME>
			<ANNOTATION> "fScaleX" "float" "0.25" <\ANNOTATION>
			<ANNOTATION> "fScaleY" "float" "0.25" <\ANNOTATION>
			<BLEND> "OFF" <\BLEND>
			<LAYOUT> "POST" <\LAYOUT>
			<FRAGMENT> "
void main() {
  vec4 q = g_Vec4_Param2;
  int samples = int(clamp(q.w, 1.0, 128.0));
  vec2 uv = v_Tex1;
  vec2 step = (uv - g_Vec4_Param1.xy) * q.x / float(samples);
  float decay = q.z;
  float illumination = 1.0;
  vec3 rays = vec3(0.0);
  // Four samples a round, the later ones weighed by the decay in one sum: the loop's own
  // work, which costs the software rasteriser as much as the reads, comes a quarter as often.
  int i = 0;
  for (; i + 4 <= samples; i += 4) {
    vec3 a = texture(g_Textur_EXTRA, uv - step).rgb;
    vec3 b = texture(g_Textur_EXTRA, uv - 2.0 * step).rgb;
    vec3 c = texture(g_Textur_EXTRA, uv - 3.0 * step).rgb;
    uv -= 4.0 * step;
    vec3 d = texture(g_Textur_EXTRA, uv).rgb;
    rays += illumination * (a + decay * (b + decay * (c + decay * d)));
    illumination *= decay * decay * decay * decay;
  }
  for (; i < samples; ++i) {
    uv -= step;
    rays += texture(g_Textur_EXTRA, uv).rgb * illumination;
    illumination *= decay;
  }
  o_Color = vec4(max(rays * (q.y * g_Float_Param1) - vec3(g_Float_Param2), 0.0), 1.0);
}
" <\FRAGMENT>
		<\PASS>
	<\TECHNIQUE>
<\EFFECT>
