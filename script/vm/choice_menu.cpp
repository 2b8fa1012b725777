#include "script/vm/choice_menu.h"

ChoiceMenuBlock ChoiceMenu;
