#include "screens/key_hold.h"

KeyHoldEntry KeyHoldTable[kKeyHoldEntries];
