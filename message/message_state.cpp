#include "message/message_state.h"

MessageStateBlock MessageState;
NovelPageStateBlock NovelPageState;
u8 KeywordReadFlags[kKeywordCount];
