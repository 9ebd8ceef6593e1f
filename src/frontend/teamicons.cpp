// The icons of who plays a team.
#include "frontend/teamicons.h"

#include "battle/control/humansteuerung.h"
#include "battle/control/steuerungliste.h"
#include "frontend/menuresources.h"
#include "objects/persons/mannschaft.h"

TeamIcons IconsOfTeam(const Mannschaft& team, const SteuerungListe* controls) {
  // Without a control list, or with no control of that name, control is null. A dynamic_cast of
  // null is null, so the team counts as played by the computer.
  const Steuerung* control = controls ? controls->FindByName(team.GetSteuerung()) : nullptr;
  const bool human = dynamic_cast<const HumanSteuerung*>(control) != nullptr;
  TeamIcons icons;
  icons.icon = human ? kIconHuman : kIconKi;
  icons.icon2 = human ? kIconHuman2 : kIconKi2;
  if (human) return icons;
  const std::u16string& name = team.GetSteuerung();
  // Only these three exact names get a strength badge. Any other computer control keeps the badge
  // at -1.
  if (name == u"CPU_LEICHT")
    icons.badge = kIconKiDiff0;
  else if (name == u"CPU_MITTEL")
    icons.badge = kIconKiDiff1;
  else if (name == u"CPU_SCHWER")
    icons.badge = kIconKiDiff2;
  return icons;
}
