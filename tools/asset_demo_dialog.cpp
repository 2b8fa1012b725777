// The sample story's yes/no dialog, drawn by code: "demo-dialogs OUTDIR"
// writes "yesno1.zel" to "yesno7.zel" with their masks "yesnoN.msk" (five
// frames each: the box, the yes and no buttons, and both selected, each with
// its placement on the box) and the buttons' hit map "yesnoip.msk". Each
// question has its own colour and its words; the buttons say yes and no.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/asset_demo_draw.h"
#include "platform/host/host_files.h"
#include "tools/asset_command.h"

namespace {

// The box spans 472x240 from the dialog's origin; the buttons sit in its
// lower part, the yes button where the cursor glides to (143, 182).
constexpr int kBoxW = 472, kBoxH = 240;
constexpr int kButtonW = 160, kButtonH = 52, kButtonY = 158;
constexpr int kYesX = 60, kNoX = 252;

struct Tint {
  int r, g, b;
};
const Tint kKindTints[7] = {{70, 110, 170}, {80, 140, 110}, {150, 70, 80}, {80, 140, 110},
                            {120, 90, 160}, {120, 90, 160}, {160, 120, 60}};
// The questions by kind: overwrite a save, the title (from the screens and
// menus, then from the short menu), quit, load a save, load a quick save,
// restore the default settings.
const char* const kQuestions[7] = {"このデータに上書きしますか？", "タイトルに戻りますか？",
                                   "ゲームを終了しますか？",       "タイトルに戻りますか？",
                                   "このデータをロードしますか？", "クイックセーブをロードしますか？",
                                   "設定を初期値に戻しますか？"};

DemoFrame Box(int kind, const DemoPen& pen) {
  const Tint t = kKindTints[kind - 1];
  DemoFrame f(kBoxW, kBoxH, 0, 0);
  for (int j = 0; j < f.h; ++j)
    for (int i = 0; i < f.w; ++i) {
      const double out = RoundedOutside(i, j, f.w, f.h, 18);
      if (out > 0) continue;
      const double shade = 0.55 + 0.45 * (1 - double(j) / f.h);
      int r = int(t.r * shade), g = int(t.g * shade), b = int(t.b * shade);
      if (out > -3) r = g = b = 230;  // a light rim
      f.Set(i, j, r, g, b, out > -1 ? 160 : 225);
    }
  DrawLabelCentred(&f, pen, kBoxW / 2, 84, kQuestions[kind - 1], 250, 248, 236);
  return f;
}

DemoFrame Button(bool yes, bool selected, const DemoPen& pen) {
  DemoFrame f(kButtonW, kButtonH, yes ? kYesX : kNoX, kButtonY);
  const int base = selected ? 235 : 170;
  for (int j = 0; j < f.h; ++j)
    for (int i = 0; i < f.w; ++i) {
      const double out = RoundedOutside(i, j, f.w, f.h, 12);
      if (out > 0) continue;
      f.Set(i, j, base, base, selected ? 150 : std::min(255, base + 20), out > -1 ? 140 : 240);
    }
  DrawLabelCentred(&f, pen, kButtonW / 2, kButtonH / 2, yes ? "はい" : "いいえ", 40, 40, 40);
  return f;
}

bool WriteKind(const std::string& dir, int kind, const DemoPen& question, const DemoPen& answer) {
  return WriteDemoFrames(dir, "yesno" + std::to_string(kind),
                         {Box(kind, question), Button(true, false, answer), Button(false, false, answer),
                          Button(true, true, answer), Button(false, true, answer)},
                         "demo-dialogs");
}

// Byte 1 over the yes button, 2 over the no button.
bool WriteHitMap(const std::string& dir) {
  std::vector<u8> hit(size_t(kBoxW) * kBoxH, 0);
  for (int j = kButtonY; j < kButtonY + kButtonH; ++j)
    for (int i = 0; i < kButtonW; ++i) {
      hit[size_t(j) * kBoxW + kYesX + i] = 1;
      hit[size_t(j) * kBoxW + kNoX + i] = 2;
    }
  return WriteDemoHitMap(dir + "/yesnoip.msk", kBoxW, kBoxH, hit, "demo-dialogs");
}

int DemoDialogs(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-dialogs OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-dialogs: cannot make %s: %s\n", args[0].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  const DemoPen question(11, 22), answer(12, 24);
  if (!DemoPenReady(question, "demo-dialogs") || !DemoPenReady(answer, "demo-dialogs")) return 1;
  for (int kind = 1; kind <= 7; ++kind)
    if (!WriteKind(args[0], kind, question, answer)) return 1;
  return WriteHitMap(args[0]) ? 0 : 1;
}

}  // namespace

KELT_ASSET_COMMAND("demo-dialogs", "OUTDIR  the sample story's yes/no dialog (yesno1-7.zel/.msk, yesnoip.msk)",
                   DemoDialogs);
