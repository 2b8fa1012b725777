// The script's system records: the input and menu locks, the system screens
// it opens, the backlog's clearing, scenes, auto, quick saves and loads, and
// the chapter title. They drive the screens, so they live with them.
#pragma once
#include "script/vm/script_interpreter.h"

ScriptFlow OpAutoSave(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBacklogClear(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBacklogScreen(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpBgScrollInput(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpChapter(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpConfigScreen(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpInputLock(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpMenuLock(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpNop(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpQuickLoad(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpQuickSave(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSaveLoadScreen(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpScene(const ScriptRecord& rec, const ScriptContext& ctx);
