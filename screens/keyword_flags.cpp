#include "screens/keyword_flags.h"

u8 KeywordReadFlags[kKeywordCount];
