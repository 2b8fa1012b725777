/*
 * Zero-filled storage for the message records: at start no message is active and the window is
 * hidden.
 */
#include "state/message_state.h"

MessageStateBlock MessageState;
NovelPageStateBlock NovelPageState;
MessageWindowStateBlock MessageWindowState;
u32 ModeIconsHeld;
ChoiceFadeStateBlock ChoiceFadeState;
