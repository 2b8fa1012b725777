/*
 * Defines the shared message state blocks, all zero at program start.
 */
#include "message/message_state.h"

MessageStateBlock MessageState;
NovelPageStateBlock NovelPageState;
MessageWindowStateBlock MessageWindowState;
ChoiceFadeStateBlock ChoiceFadeState;
