#include "screens/keyword_window.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void DictionaryKeyInput(const InputRecord* keyboard, const InputRecord* pad) {}
KELT_STANDIN void KeywordWindowKeyInput(const InputRecord* keyboard, const InputRecord* pad) {}
KELT_STANDIN void DictionaryMouseMove(i32 x, i32 y) {}
KELT_STANDIN void KeywordWindowMouseMove(i32 x, i32 y, i32 wheel) {}
KELT_STANDIN void DictionaryClick(i32 x, i32 y) {}
KELT_STANDIN void KeywordWindowClick(i32 x, i32 y) {}
KELT_STANDIN void CloseDictionaryToKeywordWindow() {}
KELT_STANDIN void CloseKeywordWindow() {}
KELT_STANDIN void OpenKeywordDictionary(i32 keyword, int fromLink) {}
KELT_STANDIN void DrawKeywordDictionary() {}
KELT_STANDIN void DrawKeywordWindow() {}
KELT_STANDIN void CloseKeywordWindowAndDictionary() {}
