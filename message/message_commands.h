// The script commands that put text into the message window or switch
// between the window and the novel page, and the text-colour definitions.
#pragma once
#include "platform/host/kelt_types.h"
#include "script/vm/script_interpreter.h"

// Mode of the last message command (3: a continuation).
extern u32 LastMessageMode;


// The text-colour definitions read at game start ("txtcolor.def").
constexpr int kTextColorDefs = 256;
constexpr int kTextColorNameBytes = 56;
struct TextColorDef {
  i32 value;
  char name[kTextColorNameBytes];
};
struct TextColorDefTableBlock {
  u32 count;
  TextColorDef entries[kTextColorDefs];
};
static_assert(sizeof(TextColorDefTableBlock) == 15364);
extern TextColorDefTableBlock TextColorDefTable;

// A loose "txtcolor.def" of the current folder first, else the archived one.
// 0 when neither can be read (the table stays empty).
int LoadTextColorDefs();
// Fills the table from file bytes: records "value name" separated by blanks,
// up to the first that does not parse; at most 256, names cut to 55 bytes.
void ParseTextColorDefs(const u8* data, size_t size);

// The message records.
ScriptFlow OpMsg(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpMsgAppend(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpNovel(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpNovelPage(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpRerender(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSay(const ScriptRecord& rec, const ScriptContext& ctx);
