/*
 * Holds the program's Japanese wording as constant UTF-8 strings and tables; nothing here runs.
 * The tables are read by position, so an entry may be reworded but not moved, and a text with "%s"
 * has to keep it for the name put in there.
 */
#include "resources/program_texts.h"

// Id n is element n - 1: id 15, the file that cannot be opened, is element 14. The two reserved
// entries keep the later ids in place.
const char* const kStringTableUtf8[kStringTableCount] = {
    "ＭＳ ゴシック",
    "ＭＳ 明朝",
    "(予約)",
    "(予約)",
    "DirectX8以降を使用してください",
    "Plus!又はIE4以降をインストールしてください",
    "DirectDraw初期化に失敗しました",
    "DirectSound初期化に失敗しました",
    "DirectInput初期化に失敗しました",
    "アプリケーション初期化エラーです",
    "レジストリエラーです",
    "本ソフトはサスペンドに対応していません",
    "不明なエラーが発生しました",
    "メモリアロケーションエラー",
    "ファイル[%s]がオープンできません",
    ("ドライバ又はハードウェアに互換性が無い為、動画が再生できません\n"
     "『トラブルシューティング』の動画が再生できないの項を参照してください。"),
    "スクリプト実行エラー",
};

const char* const kScalingModeNamesUtf8[4] = {"フル", "レターボックス", "サイドカット", "補正なし"};
const char* const kJoyPadNamesUtf8[3] = {
    "使用しない",
    "キーアサイン１ - [Xbox 360 Controller for Windows用]",
    "キーアサイン２ - [X360cデフォルト設定用]",
};
const char* const kSizeLabelPixelsUtf8 = " ピクセル";
const char* const kScreenResolutionUtf8 = "画面解像度 : ";
const char* const kInternalResolutionUtf8 = "内部解像度 : ";
const char* const kScreenCoordinatesUtf8 = "スクリーン座標 : ";

// Filled by position: the order must follow the members of StartupDialogCaptions, and two swapped
// strings would still compile.
const StartupDialogCaptions kStartupDialogCaptionsUtf8 = {
    "モニター",
    "表示モード",
    "フルスクリーン",
    "ウィンドウ",
    "ウィンドウサイズ",
    "画面の拡大縮小",
    "ゲームパッド",
    "テクスチャを分割しない",
    "垂直同期を待つ",
    "なめらかな拡大縮小",
    "次回からこの画面を表示しない",
    "OK",
    "キャンセル",
    "セーフモード",
};

const char* const kSaveWriteErrorUtf8 = "セーブデータ[%s]を書き込めませんでした。以前のデータはそのまま残っています";
const char* const kSaveLoadErrorUtf8 = "セーブデータ[%s]を読み込めません";
const char* const kSaveDamagedUtf8 = "このセーブデータは壊れています";
const char* const kChipStatusTextsUtf8[kChipStatusTextCount] = {
    "成功",
    "テクスチャ作成に失敗しました",
    "[%s]のオープンに失敗しました",
    "適切なピクセルフォーマットが利用できませんでした",
    "適切なテクスチャサイズが利用できませんでした",
    "不明なエラーが発生しました",
};

// The settings screen's preview: a speaker and a line typed at the chosen speed.
const char* const kConfigSampleNameUtf8 = "ミナ";
const char* const kConfigSampleTextUtf8 = "窓の外で、風が木々を揺らす。\\n文字の速さを確かめてね。";
