// The keyword window and the dictionary.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"

void DictionaryKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void KeywordWindowKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void DictionaryMouseMove(i32 x, i32 y);
void KeywordWindowMouseMove(i32 x, i32 y, i32 wheel);
void DictionaryClick(i32 x, i32 y);
void KeywordWindowClick(i32 x, i32 y);
void CloseDictionaryToKeywordWindow();
void CloseKeywordWindow();
void OpenKeywordDictionary(i32 keyword, int fromLink);
void DrawKeywordDictionary();
void DrawKeywordWindow();
void CloseKeywordWindowAndDictionary();  // both closed, nothing reopened
