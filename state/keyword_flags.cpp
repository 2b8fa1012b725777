/*
 * Zero-filled storage for the keyword flags, so every keyword starts as never met.
 */
#include "state/keyword_flags.h"

u8 KeywordReadFlags[kKeywordCount];
