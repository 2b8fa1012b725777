// The interpreter's own texts (kept as UTF-8 here, shown as Shift-JIS).
#pragma once

const char* ScriptTextUnknownCommand();  // "[%s]..." with the script name
const char* ScriptTextEndOfScript();     // "[%s]..." with the script name
const char* ScriptTextFillRefused();
const char* ScriptTextTitleTooLong();
const char* ScriptTextViewFrameSize();  // "[%s]..." with the script name
const char* ScriptTextChoiceInNovelMode();  // the warning of a choice shown in novel mode
