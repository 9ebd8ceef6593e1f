// The Null backend's effects: parameters, handles and the pass protocol without shaders.
// Its device records each quad with the pass number the caller names.
#include "platform/effect_backend.h"

namespace platform {

namespace {

class NullEffect final : public Effect {
 public:
  NullEffect(EffectDescription description, const Texture** passSource)
      : Effect(std::move(description)), m_passSource(passSource) {}

 protected:
  void ApplyPass(int) override { Tell(); }
  void Commit(int) override { Tell(); }
  void LeavePass(int) override {
    if (m_passSource) *m_passSource = nullptr;
  }

 private:
  void Tell() {
    if (!m_passSource) return;
    // Only a pass whose shaders name the source reads it.
    const EffectPassDesc* pass = GetPassDesc(GetCurrentTechnique(), uint32_t(CurrentPass()));
    const std::string name = kEffectSourceTexture;
    const bool reads = pass && (Description().common.find(name) != std::string::npos ||
                                pass->fragment.find(name) != std::string::npos ||
                                pass->vertex.find(name) != std::string::npos);
    const EffectHandle source = GetParameterByName(kEffectSourceTexture);
    *m_passSource = reads && source ? GetTexture(source) : nullptr;
  }

  const Texture** m_passSource;
};

}  // namespace

std::unique_ptr<Effect> CreateNullEffect(const EffectDescription& description, std::string* error,
                                         const Texture** passSource) {
  EffectDescription prepared = description;
  if (!PrepareEffectDescription(prepared, error)) return nullptr;
  return std::unique_ptr<Effect>(new NullEffect(std::move(prepared), passSource));
}

}  // namespace platform
