#include "script/vm/choice_menu.h"

ChoiceMenuBlock ChoiceMenu;

int ChoiceMenuOpen() { return ChoiceMenu.open ? 1 : 0; }
