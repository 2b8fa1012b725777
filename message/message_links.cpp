/*
 * Supplies a fallback voice length of -1 until a strong definition links.
 */
#include "message/message_links.h"

__attribute__((weak)) i32 GetPendingVoiceLength() { return -1; }

