#include "state/system_ui_flags.h"
#include "message/bar_buttons.h"
#include "message/message_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "message/backlog.h"
#include "message/choice_window.h"
#include "message/glyph_fade.h"
#include "message/message_commands.h"
#include "message/message_draw.h"
#include "state/message_state.h"
#include "message/window_chrome.h"
#include "platform/files/image_routing.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/picture_jobs.h"
#include "platform/graphics/soft_blit.h"
#include "platform/host/host_surface.h"
#include "platform/graphics/system_pictures.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/sjis.h"
#include "state/user_settings.h"
#include "script/vm/choice_menu.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

WindowSkinBlock WindowSkin{-1, 0, {}, {}, {}};
FaceWindowBlock FaceWindow;
MaskBuffer FaceMask;

namespace {

void FreeMask(MaskBuffer* m) {
  free(m->raw);
  *m = MaskBuffer{};
}

bool LoadMask(const char* name, int frame, MaskBuffer* out) {
  FreeMask(out);
  return LoadMaskBuffer(ResolveImageArchive(name), name, frame, &out->raw, &out->plane, &out->width,
                        &out->height) == 1;
}

}  // namespace

void BlendMasked(int dstSlot, i32 dstX, i32 dstY, int overSlot, const Rect& src, const MaskBuffer& mask,
                 u32 opacity) {
  if (!mask.plane || opacity == 0) return;
  std::vector<u8> scaled;
  const u8* plane = mask.plane;
  if (opacity < 255) {
    scaled.assign(mask.plane, mask.plane + size_t(mask.width) * mask.height);
    for (u8& b : scaled) b = u8(b * opacity / 255);
    plane = scaled.data();
  }
  BlitSize size{src.right - src.left, src.bottom - src.top};
  Point over{src.left, src.top}, at{dstX, dstY};
  AlphaBlitBounded(&size, &over, dstSlot, dstSlot, overSlot, &at, &at, 0, plane,
                   size_t(mask.width) * mask.height, kAlphaBlitMask);
}

void FreeWindowSkin() {
  EndWindowSkinLoad();  // no worker may still be writing what goes here
  FreeBarButtons();
  FreeChoiceWindowImages();
  for (MaskBuffer& m : WindowSkin.masks) FreeMask(&m);
  FreeMask(&WindowSkin.hitMask);
}

namespace {
// A skin being made: its frames are decoded and converted into their slots,
// and its masks decoded, on the picture-job workers. The slots are made at
// once at the frames' recorded sizes; nothing reads or writes them (or the
// masks) until EndWindowSkinLoad has waited for the jobs.
struct SkinLoad {
  bool pending;
  int result;  // of the last load ended
  int count;   // frames whose jobs were started
  int masks;   // mask jobs started, the hit map's last
  char name[32], maskName[32], hitName[32];
  const char* archive;
  SlotPictureJob frames[kSkinMaxFrames];
  bool maskOk[kSkinMaxFrames + 1];
  int maskTickets[kSkinMaxFrames + 1];
};
SkinLoad Loading;

int SkinFailed() {
  Loading.result = 0;
  return 0;
}
}  // namespace

int BeginWindowSkinLoad(int n) {
  EndWindowSkinLoad();
  Loading.result = 1;
  if (n == WindowSkin.number && WindowSkin.masks[0].plane && WindowSkin.hitMask.plane) return 1;
  for (int i = 0; i < WindowSkin.frameCount; ++i) ReleaseSlot(kSlotSkinFrames.first + i);
  FreeWindowSkin();
  WindowSkin.frameCount = 0;
  WindowSkin.number = n;
  MessageState.skin = u32(n);
  SkinLoad& L = Loading;
  snprintf(L.name, sizeof L.name, "WinBase%d.zel", n);
  L.archive = ResolveImageArchive(L.name);
  const int count = std::min<int>(CountZelFrames(L.name, L.archive), kSkinMaxFrames);
  if (count <= 0) return SkinFailed();
  snprintf(L.maskName, sizeof L.maskName, "WinBase%d.msk", n);
  snprintf(L.hitName, sizeof L.hitName, "Winip%d.msk", n);
  const char* maskArchive = ResolveImageArchive(L.maskName);
  const char* hitArchive = ResolveImageArchive(L.hitName);
  L.pending = true;
  L.masks = count + 1;
  for (int i = 0; i < count; ++i)
    L.maskTickets[i] = StartMaskLoad(maskArchive, L.maskName, i + 1, &WindowSkin.masks[i], &L.maskOk[i]);
  L.maskTickets[count] = StartMaskLoad(hitArchive, L.hitName, 1, &WindowSkin.hitMask, &L.maskOk[count]);
  // The frames' slots: as many as can be made, in order; a frame that
  // cannot be stops the skin, as its decode failing would.
  L.count = StartFramePictureJobs(L.frames, count, L.name, L.archive, kSlotSkinFrames.first, WindowSkin.frames);
  // Told at once, as a frame that cannot be read always was.
  if (L.count < count || !BeginChoiceWindowImages(n)) {
    L.result = 0;
    return EndWindowSkinLoad();
  }
  // The buttons take the frames' places and the masks' records, not their
  // contents: they are made now, in their place in the start's order.
  WindowSkin.frameCount = L.count;
  MakeBarButtons();
  MessageState.newPage = 1;
  ResetBarButtonStates();
  return 1;
}

int EndWindowSkinLoad() {
  SkinLoad& L = Loading;
  if (!L.pending) return L.result;
  L.pending = false;
  // The frames count up to the first that failed, as when they load in turn.
  WindowSkin.frameCount = 0;
  bool framesOk = true;
  for (int i = 1; i <= L.count; ++i) {
    framesOk = FinishSlotPictureJob(&L.frames[i - 1]) && framesOk;
    if (framesOk) WindowSkin.frameCount = i;
  }
  framesOk = framesOk && L.result != 0;  // a frame whose slot could not be made
  bool masksOk = true;
  for (int i = 0; i < L.masks; ++i) {
    WaitPictureJob(L.maskTickets[i]);
    masksOk = masksOk && L.maskOk[i];
  }
  // Half a skin is no skin: a later try with the same number must load it
  // again rather than find its masks in place.
  if (!framesOk || !masksOk || !EndChoiceWindowImages()) {
    FreeWindowSkin();
    return SkinFailed();
  }
  return 1;
}

int TryLoadWindowSkin(int n) { return BeginWindowSkinLoad(n) && EndWindowSkinLoad(); }

void LoadWindowSkin(int n) { TryLoadWindowSkin(n); }

int LoadClickWaitIcon() {
  return LoadImageToSlot("clkwait.zel", kSlotClickWait, 1, ResolveImageArchive("clkwait.zel"), 0) &&
         LoadMask("clkwait.msk", 1, &ClickWaitMask);
}

int LoadNovelWindowPicture() {
  return LoadImageToSlot("novel.zel", kSlotNovelWindow, 1, ResolveImageArchive("novel.zel"), 0) &&
         LoadMask("novel.msk", 1, &NovelMask);
}

u32 GetWindowOpacity() {
  const u32 a = std::clamp<u32>(GameSettings.MsgAlpha, 1, 11);
  return u32((a - 1) * 25.5);
}

void GetMessageWindowPos(i32* x, i32* y) {
  Point p{0, 0};
  GetMessageWindowPos(&p);
  if (x) *x = p.x;
  if (y) *y = p.y;
}

void ShowMessageWindow() {
  MessageWindowStateBlock& w = MessageWindowState;
  if (!MessageState.skip && !MessageState.readSkip && !w.visible) {
    if (EffectsSkipped()) {
      w.animating = 0;
    } else {
      w.animating = 1;
      w.direction = 1;
      w.fadeStep = 1;
      ResetBarButtonStates();
    }
  }
  w.visible = 1;
  w.novelAtShow = NovelPageState.novelMode;
  w.hideFinished = 0;
}

void HideMessageWindow(int instant) {
  MessageWindowStateBlock& w = MessageWindowState;
  if (MessageState.skip || MessageState.readSkip || !w.visible || EffectsSkipped() || instant) {
    NovelPageState.modeSwitchFading = 0;
    w.animating = 0;
  } else {
    w.animating = 1;
    w.direction = 0;
    w.fadeStep = 1;
  }
  w.visible = 0;
  w.hideFinished = 0;
}

int DrawMessageWindowTransition(int steps) {
  MessageWindowStateBlock& w = MessageWindowState;
  const u16 v972 = GetScriptVar(kVarWindowAnimMs);
  const u32 n = v972 ? std::max<u32>(1, u32(v972 * 0.06666666666666667)) : 10;
  double p = double(w.fadeStep) / n;
  p = std::min(p, 1.0);
  if (!w.direction) p = 1.0 - p;
  const int h = int(224 * p + 0.5);
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  if (h > 0 && WindowSkin.frameCount >= 1 && WindowSkin.masks[0].plane) {
    if (!CreateSlotSurface(kSlotWindowWork, kWindowWidth, h)) return 0;
    const HostSurface* src = GetSlotSurface(kSlotSkinFrames.first);
    const MaskBuffer& m = WindowSkin.masks[0];
    // The base and its mask are scaled together into the band, averaged
    // over the rows each band row covers; a mask that is not its picture's
    // size cannot be read alongside it.
    if (src && m.width == u32(src->width) && m.height == u32(src->height)) {
      std::vector<u8> mask(size_t(kWindowWidth) * h, 0);
      const Rect from{0, 0, kWindowWidth, kWindowHeight}, to{0, 0, kWindowWidth, h};
      if (SoftBlitSlots(kSlotWindowWork, kSlotSkinFrames.first, &to, &from, mask.data(), m.plane,
                        int(GameSettings.UseFilt))) {
        const u32 opacity = GetWindowOpacity();
        for (u8& a : mask) a = u8(a * opacity / 255 * p);
        BlitSize size{kWindowWidth, h};
        Point over{0, 0}, at{wx, wy + (kWindowHeight - h) / 2};
        AlphaBlitBounded(&size, &over, kSlotScreenImage, kSlotScreenImage, kSlotWindowWork, &at, &at, 0,
                         mask.data(), mask.size(), kAlphaBlitMask);
      }
    }
    ReleaseSlot(kSlotWindowWork);
    if (WindowSkin.frameCount >= 35) {
      const ZelFrameRecord& f = WindowSkin.frames[34];
      BlendMasked(kSlotScreenImage, wx + f.x, wy + f.y, kSlotSkinFrames.first + 34, Rect{0, 0, i32(f.width), i32(f.height)},
                  WindowSkin.masks[34], u32(p * 255));
    }
    DrawBarButtonsFaded(p);
  }
  w.fadeStep += u32(std::max(steps, 1));
  if (h == 0 || w.fadeStep > n) {
    w.animating = 0;
    w.hideFinished = 1;
  }
  return 1;
}

void StepWindowFade(int steps) {
  MessageWindowStateBlock& w = MessageWindowState;
  double p = std::min(w.fadeStep * 0.1, 1.0);
  if (!w.direction) p = 1.0 - p;
  if (NovelPageState.novelWindowStyle == 1)
    BlendMasked(kSlotScreenImage, 0, 0, kSlotNovelWindow, Rect{0, 0, 1280, 720}, NovelMask, u32(p * 255));
  DrawBarButtonsFaded(p);
  w.fadeStep += u32(std::max(steps, 1));
  if (w.fadeStep > 10) {
    w.animating = 0;
    w.hideFinished = 1;
  }
}

int LoadFace(const char* name) {
  if (!name) return 0;
  if (FaceWindow.on && strncmp(FaceWindow.name, name, sizeof FaceWindow.name - 1) == 0) return 1;
  FreeFace();
  char file[64];
  snprintf(file, sizeof file, "%.40s.zel", name);
  if (!LoadImageToSlot(file, kSlotFacePicture, 1, ResolveImageArchive(file), 0)) return 0;
  snprintf(file, sizeof file, "%.40s.msk", name);
  if (!LoadMask(file, 1, &FaceMask)) {
    FreeFace();
    return 0;
  }
  FaceWindow.on = 1;
  SjisCopyBounded(FaceWindow.name, sizeof FaceWindow.name, name);
  return 1;
}

void FreeFace() {
  if (!FaceMask.plane) return;
  FreeMask(&FaceMask);
  FaceWindow = FaceWindowBlock{};
}

void ClearFaceWindowShown() { FaceWindow.composed = 0; }

void DrawFaceWindow() {
  const bool keep = GetScriptVar(kVarKeepWindow) && MessageWindowState.visible;
  if (!MessageState.active && !ChoiceMenu.open && !keep) return;
  if (MessageState.hiddenByUser || !FaceWindow.on || MessageWindowState.animating) return;
  if (ChoiceMenu.open && BacklogEntryCount() == 0) return;
  i32 wx, wy;
  GetMessageWindowPos(&wx, &wy);
  const Rect face{wx - 47, wy + 8, wx - 47 + 172, wy + 8 + 172};
  if (!FaceWindow.composed) {
    int w = 0, h = 0;
    if (!GetSlotSize(kSlotFaceComposed, &w, &h) && !CreateSlotSurface(kSlotFaceComposed, 172, 172)) return;
    const Rect to{0, 0, 172, 172};
    BlitCommand copy[2]{};
    copy[0] = BlitCommand{kSlotFaceComposed, kSlotScreenImage, &face, &to, 0};
    copy[1].dstSlot = kEndOfBlitList;
    RunBlitList(copy);
    BlendMasked(kSlotFaceComposed, 0, 0, kSlotFacePicture, Rect{0, 0, 172, 172}, FaceMask, 255);
    FaceWindow.composed = 1;
  }
  const Rect whole{0, 0, 172, 172};
  BlitCommand put[2]{};
  put[0] = BlitCommand{kSlotScreenImage, kSlotFaceComposed, &whole, &face, 0};
  put[1].dstSlot = kEndOfBlitList;
  RunBlitList(put);
}

void DrawClickWait() {
  const MessageStateBlock& ms = MessageState;
  if (ms.skip || ms.readSkip || !ms.active || !ms.typed || ms.hiddenByUser || ms.timedOn) return;
  if (IsGlyphFadePending() || !ms.keyWait) return;
  const u32 f = ClickWaitIcon.frame % 8;
  const Rect src{i32(f) * kClickWaitW, 0, i32(f + 1) * kClickWaitW, kClickWaitH};
  i32 x, y;
  if (NovelPageState.novelMode) {
    const u32 size = ms.sizePercent ? ms.sizePercent : 100;
    x = i32(NovelPageState.clickWaitX + u32(12 * size / 100) * ms.bytesInLine);
    y = GetNextTextLineY() + i32((9 + 24 * size / 100) * ms.linesTyped);
  } else {
    GetMessageWindowPos(&x, &y);
    x += 1060;
    y += 148;
  }
  // The mask holds every frame side by side: the over picture's coordinates
  // index it directly.
  BlendMasked(kSlotScreenImage, x, y, kSlotClickWait, src, ClickWaitMask, 255);
}
