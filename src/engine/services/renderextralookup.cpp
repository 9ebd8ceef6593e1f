// The installed layer-colour lookup and its stand-in.
#include "engine/services/renderextralookup.h"

namespace {

// Fallback lookup that answers "no colour table" for every layer key and leaves the colour
// untouched, so the effect passes draw nothing.
class NoColourTables final : public RenderExtraLookup {
 public:
  bool GetLayerEntry(int32_t, Argb&, int32_t) const override { return false; }
};

const NoColourTables kNoColourTables;
const RenderExtraLookup* g_installed = nullptr;

}  // namespace

// The fallback answers until a lookup is installed; Install(nullptr) returns to it.
const RenderExtraLookup& RenderExtraLookup::Current() { return g_installed ? *g_installed : kNoColourTables; }

void RenderExtraLookup::Install(const RenderExtraLookup* lookup) { g_installed = lookup; }
