// Every control of the game (the human players' by key configuration, the computer
// opponents'), owned by the game-wide object for the whole run. It reads the key
// configuration in layers: a player's "keyconfig.cfg" over the archive's
// "keyconfig_default.cfg" over the built-in set, so a damaged or partial file loses only
// what it got wrong. The player's file holds only what differs from those defaults, so that
// defaults changed by a new version of the game reach players who have played before.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/playerfile.h"
#include "objects/base/battlelinks.h"
#include "objects/base/steuerung.h"

class APIContext;
class DataArchive;
class KVNode;
class TimerClock;

class SteuerungListe : public SteuerungListeLookup {
 public:
  static constexpr const char16_t* kDefaultFile = u"keyconfig_default.cfg";
  // The control the menus ask for the pause action.
  static constexpr const char16_t* kActiveName = u"DEFAULT";

  // The built-in set, then "keyconfig_default.cfg" of the archive over it. The human
  // controls read input through the context and ticks from the clock (the process-wide
  // and the system's when none).
  explicit SteuerungListe(const DataArchive* archive, APIContext* context = nullptr,
                          TimerClock* clock = nullptr);
  ~SteuerungListe() override;
  SteuerungListe(const SteuerungListe&) = delete;
  SteuerungListe& operator=(const SteuerungListe&) = delete;

  // Once per battle frame, before the worms: every control, first to last.
  void Update();
  // The first control of exactly that name (case counts), else null.
  Steuerung* FindByName(std::u16string_view name) const override;
  // The control named "DEFAULT"; null when none is.
  Steuerung* GetActive() const override { return m_active; }
  void SetLevel(MyLoadScreen* loadScreen);

  // The human controls ("DEFAULT") and the three computer strengths ("CPU_LEICHT",
  // "CPU_MITTEL", "CPU_SCHWER") with their built-in bindings and parameters; what the list
  // held is gone.
  void LoadBuiltIn();
  // Reads a key configuration over what the list holds: each "HUMANSTEUERUNG" and
  // "CPUSTEUERUNG" block is loaded over the control of its name (a control of the other
  // kind is replaced), or becomes a new control at the end of the list. Controls the
  // document does not name stay as they were. No document: nothing changes.
  void ReadKeyconfig(const KVNode* root);
  // Appends a "HUMANSTEUERUNG" or "CPUSTEUERUNG" block per control, in list order.
  void WriteKeyconfig(KVNode* root) const;
  // Appends, in list order, what differs from the defaults the list was made with: a human
  // control with its name and the "TASTE" blocks of the actions bound otherwise, a computer
  // control whole when any of its values differ; a control the defaults do not have, whole.
  void WriteChanges(KVNode* root) const;

  // Reads the player's key configuration over the list (a missing file changes nothing) and
  // remembers how the file was: an unreadable one is kept, a damaged one is set aside when
  // it is written next.
  void LoadKeyconfig(std::u16string_view path);
  // Writes the player's file (root "Keyconfig", UTF-16, through a temporary file) with what
  // differs from the defaults, when that is not what the file already holds. True when the
  // file now holds it; false, with a message, when it could not be written.
  bool SaveKeyconfig(std::u16string_view path);

  const std::vector<std::unique_ptr<Steuerung>>& Controls() const { return m_controls; }
  const DataArchive* GetArchive() const { return m_archive; }

 private:
  template <class Kind>
  void ReadBlocks(const KVNode* root, std::u16string_view section, const char16_t* defaultName);
  template <class Kind>
  std::unique_ptr<Kind> Make(const char16_t* name) const;

  struct Default {
    std::u16string name;
    bool human = false;
    std::unique_ptr<KVNode> block;
  };
  // The controls as the defaults make them, written as blocks, to tell the player's changes.
  void KeepAsDefaults();
  const Default* DefaultOf(const Steuerung& control) const;

  const DataArchive* m_archive;
  APIContext* m_context;
  TimerClock* m_clock;
  std::vector<std::unique_ptr<Steuerung>> m_controls;
  Steuerung* m_active = nullptr;
  std::vector<Default> m_defaults;
  // How the player's file was found, and the text of what it holds as the writer would
  // write it (empty when there is none), so an unchanged configuration is not written again.
  PlayerFileState m_fileState = PlayerFileState::Missing;
  std::u16string m_fileText;
  // The shipped defaults were missing or not whole: the player's file is then never written.
  bool m_defaultsDamaged = false;
};
