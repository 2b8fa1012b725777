// The yes/no questions the game asks, by kind: the kind picks the picture
// sets ("yesno%d" flat, "YesNo%d.zom" over the chip transition) that the
// asset tool makes and the dialog loads.
#pragma once
#include "platform/host/kelt_types.h"

// The questions.
enum YesNoKind : i32 {
  kYesNoOverwrite = 1,      // overwrite an existing user save
  kYesNoTitle = 2,          // return to the title
  kYesNoQuit = 3,           // quit the game
  kYesNoTitleFromMenu = 4,  // the title question from item 8 of system-menu variant 2
  kYesNoLoad = 5,           // load a save
  kYesNoQuickLoad = 6,      // load a quick save (slots 101-199)
  kYesNoResetSettings = 7,  // restore the default settings
};
