/*
 * Holds the chapter title and background scroll flag, both initially zero.
 */
#include "script/vm/script_opcodes.h"

char ChapterTitle[kChapterTitleBytes];
u32 BackgroundScroll;
