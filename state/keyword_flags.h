// Glossary keywords the player has met: 0 never met, 1 met, 2 read. Kept in
// the system data file.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kKeywordCount = 257;
extern u8 KeywordReadFlags[kKeywordCount];
