<>
 	<\>
<EFFECT>
	Blur in both directions at once, for a short reach: four diagonal taps, the steps x and y
	of g_Vec4_Param1 times one pixel, the strength g_Float_Param1. Drawn at a quarter of the
	size, it reads the whole picture in one pass where a blur along each direction would take
	two. A pixel of the blur covers four by four of the picture: its centre lies between them,
	and each tap, a pixel away along a diagonal, lies between four of them and averages them,
	so the four taps read all sixteen. Alpha carries the depth key of the extra picture (red,
	read filtered), so that the depth of field's mix reads one picture less per pixel of the
	screen. With g_KeyInPicture at 1 the key is the picture's own alpha, where the scene wrote
	it as it was captured, averaged over the four taps (all sixteen pixels) as the extra's
	smaller picture averaged it.
	When the chain's finishing pass does the last steps of the effects before (up to two glows,
	as in pe_finish.fx) and this blur's mix (focal plane and amount in z and w of g_Dof), they
	have not reached the picture yet: with w of g_Finish at 1, each tap is finished as that
	pass finishes the picture (the glows read at the pixel, their steps on the picture without
	the clamps between them: x of g_Linear times the tap plus y times its grey, then the glows'
	part, clamped once), and the blur writes what the pass lays over the picture (the glows'
	part where the key is in focus, the blur where it is not) with how much of the picture
	stays in alpha.
	"RenderPostKeyInPicture" is the same blur for an effect whose key is in the picture: it names
	no extra picture, which the software rasteriser would otherwise read at every pixel, whichever
	way the choice between them goes (about a fifth of the pass's work).
	<PARAM> <NAME> "g_Textur_GlowA" <\NAME> <TYPE> "TEXTURE" <\TYPE> <\PARAM>
	<PARAM> <NAME> "g_Textur_GlowB" <\NAME> <TYPE> "TEXTURE" <\TYPE> <\PARAM>
	<PARAM> <NAME> "g_GlowA" <\NAME> <TYPE> "VEC4" <\TYPE> <VALUE> "1" "1" "0" "1" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_GlowB" <\NAME> <TYPE> "VEC4" <\TYPE> <VALUE> "1" "1" "0" "1" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_Finish" <\NAME> <TYPE> "VEC4" <\TYPE> <VALUE> "0" "0" "0" "0" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_Dof" <\NAME> <TYPE> "VEC4" <\TYPE> <VALUE> "1" "1" "0" "0" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_Linear" <\NAME> <TYPE> "VEC4" <\TYPE> <VALUE> "1" "0" "0" "0" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_KeyInPicture" <\NAME> <TYPE> "FLOAT" <\TYPE> <VALUE> "0" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_TapPixels" <\NAME> <TYPE> "vec2" <\TYPE> <VALUE> "1" "1" <\VALUE> <\PARAM>
	<PARAM> <NAME> "g_Tap" <\NAME> <TYPE> "vec2" <\TYPE>
		<ANNOTATION> "ConvertPixelsToTexels" "string" "g_TapPixels" <\ANNOTATION> <\PARAM>
	<SAMPLER> <NAME> "g_Textur_SRC" <\NAME> <FILTER> "LINEAR" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<SAMPLER> <NAME> "g_Textur_EXTRA" <\NAME> <FILTER> "LINEAR" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<SAMPLER> <NAME> "g_Textur_GlowA" <\NAME> <FILTER> "LINEAR" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<SAMPLER> <NAME> "g_Textur_GlowB" <\NAME> <FILTER> "LINEAR" <\FILTER> <WRAP> "CLAMP" <\WRAP> <\SAMPLER>
	<COMMON> "
// The previous effect's picture, read only where it holds valid pixels (at its canvas's
// coordinates: the target may hold the canvas's corner alone).
vec4 Src(vec2 uv) { return texture(g_Textur_SRC, min(uv, u_SrcScale - 0.5 / u_Screen) * u_SrcFrame); }

const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

// The colours moved away from their grey by the factor, unclamped.
vec3 Strengthen(vec3 c, float colour) { return (1.0 + colour) * c - colour * dot(c, kLuminance); }

// The glows' steps on a tap: its linear part, the glows' part, one clamp.
vec3 Finished(vec3 c, vec3 glows) {
  return clamp(g_Linear.x * c + g_Linear.y * dot(c, kLuminance) + glows, 0.0, 1.0);
}

// The four diagonal taps.
void Taps(out vec4 s[4]) {
  vec2 o = g_Vec4_Param1.xy * g_Tap;
  vec2 p = vec2(o.x, -o.y);
  s = vec4[4](Src(v_Tex0 + o), Src(v_Tex0 - o), Src(v_Tex0 + p), Src(v_Tex0 - p));
}

// The key averaged over the taps, where the picture's alpha holds it.
float KeyOfTaps(vec4 s[4]) { return 0.25 * (s[0].a + s[1].a + s[2].a + s[3].a); }

vec4 Blurred(vec4 s[4], float key) {
  vec3 t[4] = vec3[4](s[0].rgb, s[1].rgb, s[2].rgb, s[3].rgb);
  if (g_Finish.w == 0.0) return vec4((t[0] + t[1] + t[2] + t[3]) * (0.25 * g_Float_Param1), key);
  vec3 a = texture(g_Textur_GlowA, v_Tex0 * g_GlowA.xy).rgb * g_GlowA.z;
  vec3 b = texture(g_Textur_GlowB, v_Tex0 * g_GlowB.xy).rgb * g_GlowB.z;
  vec3 glows = Strengthen(g_GlowB.w * Strengthen(a, g_Finish.x) + b, g_Finish.y);
  vec3 far = (Finished(t[0], glows) + Finished(t[1], glows) + Finished(t[2], glows) + Finished(t[3], glows)) *
             (0.25 * g_Float_Param1);
  float k = clamp(abs(key - g_Dof.z) * g_Dof.w, 0.0, 1.0);
  return vec4(mix(glows, far, k), 1.0 - k);
}
" <\COMMON>
	<TECHNIQUE>
		<NAME> "RenderPost" <\NAME>
		<PASS>
			<NAME> "Blur" <\NAME>
			<BLEND> "OFF" <\BLEND>
			<LAYOUT> "POST" <\LAYOUT>
			<FRAGMENT> "
void main() {
  vec4 s[4];
  Taps(s);
  o_Color = Blurred(s, g_KeyInPicture > 0.5 ? KeyOfTaps(s) : texture(g_Textur_EXTRA, v_Tex1).r);
}
" <\FRAGMENT>
		<\PASS>
	<\TECHNIQUE>
	<TECHNIQUE>
		<NAME> "RenderPostKeyInPicture" <\NAME>
		<PASS>
			<NAME> "Blur" <\NAME>
			<BLEND> "OFF" <\BLEND>
			<LAYOUT> "POST" <\LAYOUT>
			<FRAGMENT> "
void main() {
  vec4 s[4];
  Taps(s);
  o_Color = Blurred(s, KeyOfTaps(s));
}
" <\FRAGMENT>
		<\PASS>
	<\TECHNIQUE>
<\EFFECT>
