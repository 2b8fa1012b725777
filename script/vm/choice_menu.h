// The open choice menu (saved raw in slot saves, 6580 bytes). Zeroed by the
// game start-up and the return to the title.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

struct ChoiceMenuBlock {
  u32 open;
  u32 redrawBox;
  u32 redrawMessage;
  i32 count;
  u32 enabledCount;
  u8 items[5][1312];  // the five choice records, laid out by the choice commands
};
static_assert(sizeof(ChoiceMenuBlock) == 6580);
extern ChoiceMenuBlock ChoiceMenu;
int ChoiceMenuOpen();  // 1 while a choice menu is open
