<>
 	<\>
<EFFECT>
	Light scattering at a quarter of the size, the rays alone: from the sun (x, y of g_Vec4_Param1)
	through the gaps of the occluder mask in the extra picture. g_Vec4_Param2 is density,
	weight, decay and the number of samples; g_Float_Param1 the exposure, g_Float_Param2 an
	offset taken off the rays. A bloom combine stretches them back and lays them over the picture.
	When the chain's finishing pass lays these rays over the picture with a glow before them (up
	to two glows, as in pe_finish.fx), w of g_Finish at 1 has this pass write what that pass's
	small step ("Compose") would: the earlier glow (g_Textur_GlowA, read where this pixel lies on
	the screen) and the rays (g_GlowB: strength in z, the weight of what lies under them in w)
	with their colour steps (x and y of g_Finish), so that the finishing pass needs no small
	pass of its own.
	<PARAM> <NAME> "g_Textur_GlowA" <\NAME> <TYPE> "TEXTURE" <\TYPE> <\PARAM>
	<PARAM> <NAME> "g_GlowA" <\NAME> <TYPE> "VEC4" <\TYPE> <VALUE> "1" "1" "0" "1" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_GlowB" <\NAME> <TYPE> "VEC4" <\TYPE> <VALUE> "1" "1" "0" "1" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_Finish" <\NAME> <TYPE> "VEC4" <\TYPE> <VALUE> "0" "0" "0" "0" <\VALUE> <\PARAM>
	<SAMPLER> <NAME> "g_Textur_EXTRA" <\NAME> <FILTER> "LINEAR" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<SAMPLER> <NAME> "g_Textur_GlowA" <\NAME> <FILTER> "LINEAR" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<COMMON> "
const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

// The colours moved away from their grey by the factor, unclamped.
vec3 Strengthen(vec3 c, float colour) { return (1.0 + colour) * c - colour * dot(c, kLuminance); }
" <\COMMON>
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
  // What the picture of the rays holds: 0 .. 1.
  vec3 c = clamp(rays * (q.y * g_Float_Param1) - vec3(g_Float_Param2), 0.0, 1.0);
  if (g_Finish.w == 0.0) {
    o_Color = vec4(c, 1.0);
    return;
  }
  vec3 a = texture(g_Textur_GlowA, v_Tex1 * g_GlowA.xy).rgb * g_GlowA.z;
  o_Color = vec4(Strengthen(g_GlowB.w * Strengthen(a, g_Finish.x) + c * g_GlowB.z, g_Finish.y), 1.0);
}
" <\FRAGMENT>
		<\PASS>
	<\TECHNIQUE>
<\EFFECT>
