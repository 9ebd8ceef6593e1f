// What every effect backend shares: checking a description, the generated shader prelude,
// the parameter store with its handles, and the technique and pass protocol.
#include "platform/effect.h"

#include <algorithm>
#include <cctype>

#include "platform/numeric.h"

namespace platform {

namespace {

// Caps the element count of a numeric array parameter. The largest store is therefore 256 elements
// × 4 components = 1024 floats, for a vec4 array.
constexpr uint32_t kMaxElements = 256;
// Limit on texture parameters, including the three standard ones. The constructor gives those
// units 0 to 2 and numbers the rest from 3, so 16 textures use units 0 to 15.
constexpr int kMaxTextureUnits = 16;

// Pairs a standard name with the type it must have. PrepareEffectDescription adds each one that is
// missing, and rejects a declared one that has another type or an array count.
struct StandardParam {
  const char* name;
  EffectValueType type;
};
// Missing entries are appended in this order, after the effect's own parameters.
constexpr StandardParam kStandardParams[] = {
    {kEffectSourceTexture, EffectValueType::Texture}, {kEffectOriginalTexture, EffectValueType::Texture},
    {kEffectExtraTexture, EffectValueType::Texture},  {"g_time", EffectValueType::Float},
    {"g_Float_Param1", EffectValueType::Float},       {"g_Float_Param2", EffectValueType::Float},
    {"g_Vec4_Param1", EffectValueType::Vec4},         {"g_Vec4_Param2", EffectValueType::Vec4},
};

// Names the generated prelude declares itself.
constexpr const char* kReservedNames[] = {"u_Screen", "u_SrcScale",  "u_SrcFrame", "a_Position", "a_Color",
                                          "a_Tex0",   "a_Tex1",      "v_Tex0",     "v_Tex1",     "v_Color",
                                          "o_Color",  "PixelToClip", "main"};

// Accepts names the prelude can declare: 1 to 64 characters, a letter or underscore first, then
// letters, digits or underscores, no "gl_" prefix, and none of the prelude's own names. For
// example "_x1" passes, while "1x", "gl_Foo" and "u_Screen" fail.
bool IsIdentifier(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  // The cast to unsigned char keeps a negative char value away from isalpha, where it would be
  // undefined.
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  // Also correct for names shorter than three characters: the whole name is compared and then
  // differs.
  if (name.compare(0, 3, "gl_") == 0) return false;
  for (const char* reserved : kReservedNames)
    if (name == reserved) return false;
  return true;
}

// The trailing return covers a value outside the enumeration, where the switch falls through.
const char* GlslType(EffectValueType type) {
  switch (type) {
    case EffectValueType::Float:
      return "float";
    case EffectValueType::Vec2:
      return "vec2";
    case EffectValueType::Vec3:
      return "vec3";
    case EffectValueType::Vec4:
      return "vec4";
    case EffectValueType::Int:
      return "int";
    case EffectValueType::Texture:
      return "sampler2D";
  }
  return "float";
}

// Stores the message only when the caller passed somewhere to put it, and returns false so each
// check can end with return Fail(...).
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Starts both stages with identical uniforms, so the two stages agree by name. Each parameter
// becomes one uniform in description order, textures as sampler2D. A Vec4 with count 3 becomes
// "uniform vec4 name[3];".
std::string PreludeHeader(const EffectDescription& d) {
  std::string s =
      "#version 330 core\nuniform vec2 u_Screen;\nuniform vec2 u_SrcScale;\nuniform vec2 u_SrcFrame;\n";
  for (const EffectParamDesc& p : d.params) {
    s += "uniform ";
    s += GlslType(p.type);
    s += ' ';
    s += p.name;
    // Count 0 is a single value, so it gets no brackets.
    if (p.count > 0) s += "[" + std::to_string(p.count) + "]";
    s += ";\n";
  }
  return s;
}

}  // namespace

// Float, Int and Texture all fall to the default of one component.
int EffectComponents(EffectValueType type) {
  switch (type) {
    case EffectValueType::Vec2:
      return 2;
    case EffectValueType::Vec3:
      return 3;
    case EffectValueType::Vec4:
      return 4;
    default:
      return 1;
  }
}

// Standard parameters are appended first, so the loops below check and count them like declared
// ones. On failure the description may already hold those additions.
bool PrepareEffectDescription(EffectDescription& d, std::string* error) {
  for (const StandardParam& standard : kStandardParams) {
    auto it = std::find_if(d.params.begin(), d.params.end(),
                           [&](const EffectParamDesc& p) { return p.name == standard.name; });
    if (it == d.params.end()) {
      EffectParamDesc p;
      p.name = standard.name;
      p.type = standard.type;
      d.params.push_back(std::move(p));
    } else if (it->type != standard.type || it->count != 0) {
      return Fail(error, std::string("parameter ") + standard.name + " has the wrong type");
    }
  }
  int textures = 0;
  for (size_t i = 0; i < d.params.size(); ++i) {
    const EffectParamDesc& p = d.params[i];
    if (!IsIdentifier(p.name)) return Fail(error, "parameter name \"" + p.name + "\" is not usable");
    // Each name is compared with all earlier ones, so the later of a duplicate pair is the one
    // reported.
    for (size_t j = 0; j < i; ++j)
      if (d.params[j].name == p.name) return Fail(error, "parameter " + p.name + " is declared twice");
    if (p.type == EffectValueType::Texture) {
      ++textures;
      // Textures hold no floats, so a count or default values are refused rather than ignored.
      if (p.count != 0 || !p.defaults.empty())
        return Fail(error, "texture parameter " + p.name + " takes no count and no values");
      continue;
    }
    if (p.count > kMaxElements) return Fail(error, "parameter " + p.name + " has too many elements");
    // Capacity is elements (at least 1) × components. A Vec3 with count 0 holds 3 floats; with
    // count 4 it holds 12. Fewer defaults are allowed, and the constructor zeroes the rest.
    size_t size = size_t(std::max<uint32_t>(1, p.count)) * size_t(EffectComponents(p.type));
    if (p.defaults.size() > size)
      return Fail(error, "parameter " + p.name + " has more values than it holds");
  }
  if (textures > kMaxTextureUnits) return Fail(error, "too many texture parameters");
  // Each sampler must name an existing texture parameter and appear only once. A texture without a
  // sampler is accepted.
  for (size_t i = 0; i < d.samplers.size(); ++i) {
    const EffectSamplerDesc& s = d.samplers[i];
    auto it = std::find_if(d.params.begin(), d.params.end(),
                           [&](const EffectParamDesc& p) { return p.name == s.name; });
    if (it == d.params.end() || it->type != EffectValueType::Texture)
      return Fail(error, "sampler " + s.name + " names no texture parameter");
    for (size_t j = 0; j < i; ++j)
      if (d.samplers[j].name == s.name) return Fail(error, "sampler " + s.name + " is declared twice");
  }
  if (d.techniques.empty()) return Fail(error, "no technique");
  for (const EffectTechniqueDesc& t : d.techniques) {
    if (t.passes.empty()) return Fail(error, "technique " + t.name + " has no pass");
    // A fragment text of only spaces, tabs and line breaks counts as missing. The vertex text may
    // be blank, because BuildEffectPassSources then writes a standard stage.
    for (const EffectPassDesc& pass : t.passes)
      if (pass.fragment.find_first_not_of(" \t\r\n") == std::string::npos)
        return Fail(error, "pass " + t.name + "/" + pass.name + " has no fragment stage");
  }
  return true;
}

// Both stages start from the same header and include the common text. The varyings are declared
// out in the vertex stage and in in the fragment stage for the same layout, so both texts must
// come from one call for one pass.
EffectPassSources BuildEffectPassSources(const EffectDescription& d, const EffectPassDesc& pass) {
  const bool sprite = pass.layout == EffectLayout::Sprite;
  const std::string header = PreludeHeader(d);
  EffectPassSources out;
  // "#line n s" numbers the effect's own texts: source 1 is the common text, 2 the vertex
  // stage and 3 the fragment stage, so compiler messages point into the effect file's blocks.
  out.vertex = header +
               "layout(location = 0) in vec4 a_Position;\n"
               "layout(location = 1) in vec4 a_Color;\n"
               "layout(location = 2) in vec2 a_Tex0;\n"
               "layout(location = 3) in vec2 a_Tex1;\n"
               "out vec2 v_Tex0;\nout vec2 v_Tex1;\n";
  // Only the Sprite layout declares v_Color, so a Post pass that reads it does not compile.
  if (sprite) out.vertex += "out vec4 v_Color;\n";
  // Pixel centres lie at integer coordinates (half a pixel left of and above where they lie
  // in clip space) and y grows downward; row 0 of every target and texture is the top one.
  out.vertex += "vec4 PixelToClip(vec2 p) { return vec4((p + 0.5) * 2.0 / u_Screen - 1.0, 0.0, 1.0); }\n";
  out.vertex += "#line 1 1\n" + d.common + "\n#line 1 2\n";
  // A blank vertex text gets a main() that converts positions with PixelToClip and passes the
  // texture coordinates (and, for Sprite, the colour) through unchanged.
  if (pass.vertex.find_first_not_of(" \t\r\n") == std::string::npos) {
    out.vertex +=
        "void main() {\n"
        "  gl_Position = PixelToClip(a_Position.xy);\n"
        "  v_Tex0 = a_Tex0;\n"
        "  v_Tex1 = a_Tex1;\n";
    if (sprite) out.vertex += "  v_Color = a_Color;\n";
    out.vertex += "}\n";
  } else {
    out.vertex += pass.vertex + "\n";
  }
  out.fragment = header + "in vec2 v_Tex0;\nin vec2 v_Tex1;\n";
  if (sprite) out.fragment += "in vec4 v_Color;\n";
  // The pass's fragment main() is expected to write o_Color; the common text is numbered as source
  // 1 in both stages.
  out.fragment += "out vec4 o_Color;\n#line 1 1\n" + d.common + "\n#line 1 3\n" + pass.fragment + "\n";
  return out;
}

// Builds tables parallel to the parameter list (values, texture units) and flat tables for passes
// and annotations. m_passes and m_annotations point into m_description's vectors, so the
// description must not change after construction.
Effect::Effect(EffectDescription description) : m_description(std::move(description)) {
  const auto& params = m_description.params;
  m_values.resize(params.size());
  m_units.assign(params.size(), -1);
  // Units 0 to 2 belong to the chain textures wherever they are declared; other textures take 3, 4
  // and so on in declaration order. For example, [a, SRC, b] gives a = 3, SRC = 0, b = 4.
  int nextUnit = 3;
  for (size_t i = 0; i < params.size(); ++i) {
    const EffectParamDesc& p = params[i];
    if (p.type == EffectValueType::Texture) {
      if (p.name == kEffectSourceTexture)
        m_units[i] = 0;
      else if (p.name == kEffectOriginalTexture)
        m_units[i] = 1;
      else if (p.name == kEffectExtraTexture)
        m_units[i] = 2;
      else
        m_units[i] = nextUnit++;
      continue;
    }
    Value& v = m_values[i];
    // Storage is zero-filled to full capacity, then the defaults overwrite the front. The copy
    // stays in range only because PrepareEffectDescription bounded the number of defaults.
    v.floats.assign(size_t(std::max<uint32_t>(1, p.count)) * size_t(EffectComponents(p.type)), 0.0f);
    std::copy(p.defaults.begin(), p.defaults.end(), v.floats.begin());
    // Int values live as floats but are kept whole, so a default of 2.7 is stored as 2.
    if (p.type == EffectValueType::Int)
      for (float& f : v.floats) f = float(TruncToInt(f));
  }
  m_sourceRegion.floats = {1.0f, 1.0f};
  // Records where each object's annotations start in the flat list, then appends pointers to them.
  // Its range is [first, first + annotations.size()).
  auto addAnnotations = [this](const std::vector<EffectAnnotationDesc>& list, std::vector<int>& first) {
    first.push_back(int(m_annotations.size()));
    for (const EffectAnnotationDesc& a : list) m_annotations.push_back(&a);
  };
  for (const EffectParamDesc& p : params) addAnnotations(p.annotations, m_paramAnnotations);
  for (const EffectTechniqueDesc& t : m_description.techniques) {
    addAnnotations(t.annotations, m_techniqueAnnotations);
    // With techniques of 2 and 3 passes, m_firstPass is {0, 2} and the flat passes run 0 to 4.
    // m_passAnnotations is indexed by that same flat number, like m_passes.
    m_firstPass.push_back(int(m_passes.size()));
    for (const EffectPassDesc& pass : t.passes) {
      m_passes.push_back(&pass);
      addAnnotations(pass.annotations, m_passAnnotations);
    }
  }
  // Requires at least one technique, which PrepareEffectDescription guarantees; otherwise the
  // effect has no current technique.
  m_technique = m_description.techniques.empty() ? -1 : 0;
}

Effect::~Effect() = default;

// An out-of-range index gives the null handle, whose kind is None.
EffectHandle Effect::GetParameter(uint32_t index) const {
  if (index >= m_description.params.size()) return {};
  return {EffectHandle::Kind::Parameter, int32_t(index)};
}

EffectHandle Effect::GetParameterByName(std::string_view name) const {
  for (size_t i = 0; i < m_description.params.size(); ++i)
    if (m_description.params[i].name == name) return {EffectHandle::Kind::Parameter, int32_t(i)};
  return {};
}

bool Effect::GetParameterDesc(EffectHandle handle, EffectParameterInfo* info) const {
  const EffectParamDesc* p = Param(handle);
  if (!p || !info) return false;
  info->name = p->name;
  info->type = p->type;
  info->elements = p->count;
  info->components = uint32_t(EffectComponents(p->type));
  // Example: a Vec3 with count 0 gives 1 × 3 × 4 = 12 bytes; a texture gives 4.
  info->bytes = std::max<uint32_t>(1, p->count) * info->components * 4;
  info->annotations = uint32_t(p->annotations.size());
  return true;
}

EffectHandle Effect::GetTechnique(uint32_t index) const {
  if (index >= m_description.techniques.size()) return {};
  return {EffectHandle::Kind::Technique, int32_t(index)};
}

EffectHandle Effect::GetTechniqueByName(std::string_view name) const {
  for (size_t i = 0; i < m_description.techniques.size(); ++i)
    if (m_description.techniques[i].name == name) return {EffectHandle::Kind::Technique, int32_t(i)};
  return {};
}

// Validates kind and range. Every pass lookup below relies on it, so a wrong or stale handle
// yields 0, null or a null handle instead of an out-of-range index.
uint32_t Effect::PassCount(EffectHandle technique) const {
  if (technique.kind != EffectHandle::Kind::Technique || technique.index < 0 ||
      size_t(technique.index) >= m_description.techniques.size())
    return 0;
  return uint32_t(m_description.techniques[size_t(technique.index)].passes.size());
}

EffectHandle Effect::GetPass(EffectHandle technique, uint32_t index) const {
  // Passing the PassCount check guarantees technique.index is valid for FlatPassIndex.
  if (index >= PassCount(technique)) return {};
  return {EffectHandle::Kind::Pass, FlatPassIndex(technique.index, int(index))};
}

const EffectPassDesc* Effect::GetPassDesc(EffectHandle technique, uint32_t index) const {
  if (index >= PassCount(technique)) return nullptr;
  return &m_description.techniques[size_t(technique.index)].passes[index];
}

EffectHandle Effect::GetPassByName(EffectHandle technique, std::string_view name) const {
  uint32_t n = PassCount(technique);
  for (uint32_t i = 0; i < n; ++i)
    if (m_description.techniques[size_t(technique.index)].passes[i].name == name)
      return {EffectHandle::Kind::Pass, FlatPassIndex(technique.index, int(i))};
  return {};
}

// The resulting handle is the object's first slot plus index. Example: parameter 0 has 2
// annotations and parameter 1 has 1, so annotation 0 of parameter 1 is handle 2.
EffectHandle Effect::GetAnnotation(EffectHandle object, uint32_t index) const {
  const std::vector<EffectAnnotationDesc>* list = nullptr;
  int first = 0;
  size_t i = size_t(object.index);
  switch (object.kind) {
    case EffectHandle::Kind::Parameter:
      if (object.index < 0 || i >= m_description.params.size()) return {};
      list = &m_description.params[i].annotations;
      first = m_paramAnnotations[i];
      break;
    case EffectHandle::Kind::Technique:
      if (object.index < 0 || i >= m_description.techniques.size()) return {};
      list = &m_description.techniques[i].annotations;
      first = m_techniqueAnnotations[i];
      break;
    case EffectHandle::Kind::Pass:
      // Pass handles carry flat pass numbers, so i indexes m_passes and m_passAnnotations
      // directly.
      if (object.index < 0 || i >= m_passes.size()) return {};
      list = &m_passes[i]->annotations;
      first = m_passAnnotations[i];
      break;
    default:
      return {};
  }
  if (index >= list->size()) return {};
  return {EffectHandle::Kind::Annotation, first + int32_t(index)};
}

EffectHandle Effect::GetAnnotationByName(EffectHandle object, std::string_view name) const {
  // Steps through indices until GetAnnotation returns null past the end of the list. An invalid
  // object ends the loop at once.
  for (uint32_t i = 0;; ++i) {
    EffectHandle a = GetAnnotation(object, i);
    if (!a) return {};
    if (m_annotations[size_t(a.index)]->name == name) return a;
  }
}

const EffectParamDesc* Effect::Param(EffectHandle h) const {
  if (h.kind != EffectHandle::Kind::Parameter || h.index < 0 ||
      size_t(h.index) >= m_description.params.size())
    return nullptr;
  return &m_description.params[size_t(h.index)];
}

const EffectAnnotationDesc* Effect::Annotation(EffectHandle h) const {
  if (h.kind != EffectHandle::Kind::Annotation || h.index < 0 || size_t(h.index) >= m_annotations.size())
    return nullptr;
  return m_annotations[size_t(h.index)];
}

// Leaves both outputs untouched when the handle is not a numeric parameter.
bool Effect::Numeric(EffectHandle handle, const EffectParamDesc** param, Value** value) {
  const EffectParamDesc* p = Param(handle);
  if (!p || p->type == EffectValueType::Texture) return false;
  *param = p;
  *value = &m_values[size_t(handle.index)];
  return true;
}

// Annotation handles are tried first. A numeric annotation yields its first number; a parameter
// yields its first stored float, the first component of element 0.
bool Effect::GetFloat(EffectHandle handle, float* value) const {
  if (!value) return false;
  if (const EffectAnnotationDesc* a = Annotation(handle)) {
    if (a->type == EffectAnnotationDesc::Type::String || a->numbers.empty()) return false;
    *value = a->numbers[0];
    return true;
  }
  const EffectParamDesc* p = Param(handle);
  if (!p || p->type == EffectValueType::Texture) return false;
  *value = m_values[size_t(handle.index)].floats[0];
  return true;
}

bool Effect::GetInt(EffectHandle handle, int32_t* value) const {
  float f = 0.0f;
  if (!value || !GetFloat(handle, &f)) return false;
  *value = TruncToInt(f);
  return true;
}

bool Effect::GetString(EffectHandle handle, std::string* value) const {
  const EffectAnnotationDesc* a = Annotation(handle);
  if (!value || !a || a->type != EffectAnnotationDesc::Type::String) return false;
  *value = a->text;
  return true;
}

// Copies only the type's components and leaves the rest 0. A Vec2 holding (3, 4) reads as (3, 4,
// 0, 0); a Float or Int reads as (v, 0, 0, 0). An annotation gives up to four numbers.
bool Effect::GetVector(EffectHandle handle, Vector4* value) const {
  if (!value) return false;
  float v[4] = {};
  if (const EffectAnnotationDesc* a = Annotation(handle)) {
    if (a->type == EffectAnnotationDesc::Type::String) return false;
    for (size_t i = 0; i < a->numbers.size() && i < 4; ++i) v[i] = a->numbers[i];
  } else {
    const EffectParamDesc* p = Param(handle);
    if (!p || p->type == EffectValueType::Texture) return false;
    const Value& stored = m_values[size_t(handle.index)];
    for (int i = 0; i < EffectComponents(p->type); ++i) v[i] = stored.floats[size_t(i)];
  }
  *value = {v[0], v[1], v[2], v[3]};
  return true;
}

bool Effect::GetVectorArray(EffectHandle handle, Vector4* values, uint32_t count) const {
  const EffectParamDesc* p = Param(handle);
  // The count is bounded by elements (at least 1). Element e starts at e × components in the flat
  // storage.
  if (!p || p->type == EffectValueType::Texture || count > std::max<uint32_t>(1, p->count)) return false;
  if (count > 0 && !values) return false;
  const Value& stored = m_values[size_t(handle.index)];
  const int n = EffectComponents(p->type);
  for (uint32_t e = 0; e < count; ++e) {
    float v[4] = {};
    for (int i = 0; i < n; ++i) v[i] = stored.floats[size_t(e) * size_t(n) + size_t(i)];
    values[e] = {v[0], v[1], v[2], v[3]};
  }
  return true;
}

bool Effect::GetFloatArray(EffectHandle handle, float* values, uint32_t count) const {
  const EffectParamDesc* p = Param(handle);
  if (!p || p->type == EffectValueType::Texture) return false;
  const Value& stored = m_values[size_t(handle.index)];
  // Bounded by total floats, not by elements, so a Vec4[2] parameter accepts up to 8 floats.
  if (count > stored.floats.size() || (count > 0 && !values)) return false;
  std::copy_n(stored.floats.begin(), count, values);
  return true;
}

// Writes only the first float, so on a vector parameter it changes just component 0 of element 0.
bool Effect::SetFloat(EffectHandle handle, float value) { return SetFloatArray(handle, &value, 1); }

bool Effect::SetInt(EffectHandle handle, int32_t value) {
  float f = float(value);
  return SetFloatArray(handle, &f, 1);
}

bool Effect::SetVector(EffectHandle handle, const Vector4& value) {
  return SetVectorArray(handle, &value, 1);
}

bool Effect::SetVectorArray(EffectHandle handle, const Vector4* values, uint32_t count) {
  const EffectParamDesc* p = nullptr;
  Value* stored = nullptr;
  // Each element takes only its first n components from x, y, z, w; the rest of the Vector4 is
  // dropped. Elements past count keep their old values.
  if (!Numeric(handle, &p, &stored) || count > std::max<uint32_t>(1, p->count)) return false;
  if (count > 0 && !values) return false;
  const int n = EffectComponents(p->type);
  const bool integer = p->type == EffectValueType::Int;
  for (uint32_t e = 0; e < count; ++e) {
    const float v[4] = {values[e].x, values[e].y, values[e].z, values[e].w};
    for (int i = 0; i < n; ++i)
      stored->floats[size_t(e) * size_t(n) + size_t(i)] = integer ? float(TruncToInt(v[i])) : v[i];
  }
  // Stamps the value with a fresh counter value even when count is 0. A larger version always
  // means a later successful set.
  Touch(*stored);
  return true;
}

bool Effect::SetFloatArray(EffectHandle handle, const float* values, uint32_t count) {
  const EffectParamDesc* p = nullptr;
  Value* stored = nullptr;
  if (!Numeric(handle, &p, &stored) || count > stored->floats.size()) return false;
  if (count > 0 && !values) return false;
  const bool integer = p->type == EffectValueType::Int;
  // Truncates Int values the same way the constructor truncates defaults.
  for (uint32_t i = 0; i < count; ++i) stored->floats[i] = integer ? float(TruncToInt(values[i])) : values[i];
  Touch(*stored);
  return true;
}

bool Effect::SetTexture(EffectHandle handle, Texture* texture) {
  const EffectParamDesc* p = Param(handle);
  if (!p || p->type != EffectValueType::Texture) return false;
  Value& stored = m_values[size_t(handle.index)];
  // A null texture is accepted and stored like any other.
  stored.texture = texture;
  Touch(stored);
  return true;
}

Texture* Effect::GetTexture(EffectHandle handle) const {
  const EffectParamDesc* p = Param(handle);
  if (!p || p->type != EffectValueType::Texture) return nullptr;
  return m_values[size_t(handle.index)].texture;
}

// The two values are not checked, and the region is versioned like a parameter.
void Effect::SetSourceRegion(float x, float y) {
  m_sourceRegion.floats = {x, y};
  Touch(m_sourceRegion);
}

// The technique cannot change between Begin and End, and it must be a valid technique with at
// least one pass.
bool Effect::SetTechnique(EffectHandle technique) {
  if (m_begun || PassCount(technique) == 0) return false;
  m_technique = technique.index;
  return true;
}

EffectHandle Effect::GetCurrentTechnique() const {
  if (m_technique < 0) return {};
  return {EffectHandle::Kind::Technique, m_technique};
}

// The flags are ignored. Begin only marks the effect as begun; the backend is first called in
// BeginPass.
bool Effect::Begin(uint32_t* passes, uint32_t) {
  if (m_begun || m_technique < 0) return false;
  m_begun = true;
  if (passes) *passes = PassCount(GetCurrentTechnique());
  return true;
}

bool Effect::BeginPass(uint32_t pass) {
  // Only one pass can be open at a time: BeginPass fails again until EndPass.
  if (!m_begun || m_pass >= 0 || pass >= PassCount(GetCurrentTechnique())) return false;
  m_pass = int(pass);
  // The backend receives the flat pass number, technique by technique, pass by pass.
  ApplyPass(FlatPassIndex(m_technique, m_pass));
  return true;
}

bool Effect::CommitChanges() {
  if (m_pass < 0) return false;
  Commit(FlatPassIndex(m_technique, m_pass));
  return true;
}

bool Effect::EndPass() {
  if (m_pass < 0) return false;
  LeavePass(FlatPassIndex(m_technique, m_pass));
  m_pass = -1;
  return true;
}

// Closes a pass left open, so LeavePass still runs. EndPass simply returns false when no pass is
// open.
bool Effect::End() {
  if (!m_begun) return false;
  EndPass();
  m_begun = false;
  return true;
}

// Reports whether the current pass blends; the second field is false in every case here.
DrawState Effect::PassState() const {
  if (m_pass < 0) return {false, false};
  return {m_passes[size_t(FlatPassIndex(m_technique, m_pass))]->blend.enabled, false};
}

}  // namespace platform
