/*
 * Supplies the interpreter's messages in Shift-JIS, each converted from UTF-8 on first request and
 * then kept in its function's own static string; any "%s" is left for the caller to fill.
 */
#include "script/vm/script_texts.h"

#include <string>

#include "platform/host/sjis.h"

namespace {
const char* Sjis(const char* utf8, std::string* cache) {
  // A filled cache is not assigned again, so pointers handed out earlier stay valid.
  if (cache->empty()) *cache = Utf8ToSjis(utf8);
  return cache->c_str();
}
}  // namespace

const char* ScriptTextUnknownCommand() {
  static std::string s;
  return Sjis("[%s]未知のコマンドを検出しました", &s);
}
const char* ScriptTextEndOfScript() {
  static std::string s;
  return Sjis("[%s]スクリプト終端を検出しました", &s);
}
const char* ScriptTextFillRefused() {
  static std::string s;
  return Sjis("変更不可能な変数を初期化しようとしています", &s);
}
const char* ScriptTextTitleTooLong() {
  static std::string s;
  return Sjis("章タイトルが長すぎます", &s);
}
const char* ScriptTextViewFrameSize() {
  static std::string s;
  return Sjis("[%s]小コマのフレームサイズが不正です", &s);
}
const char* ScriptTextChoiceInNovelMode() {
  static std::string s;
  return Sjis("ノベルモードでは選択肢は使用しないでください\n暫定的に処理を継続します", &s);
}
