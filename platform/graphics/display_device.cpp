#include "platform/graphics/display_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files/image_loading.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/chips.h"
#include "platform/graphics/screen_fit.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_renderer.h"
#include "platform/movie/movie_player.h"
#include "platform/host/host_window.h"
#include "platform/host/sjis.h"
#include "platform/platform_hooks.h"
#include "state/display_settings.h"
#include "state/shell_state.h"
#include "state/user_settings.h"

bool SlotPictureDeferred[kSlotCount];

namespace {

HostWindow* DisplayWindow = nullptr;
// The renderer's copies of slot pictures (slot 0, the present texture, is the
// one the final pass draws) and of the software back buffer. They are caches:
// every draw uploads the slot's software picture first, all of it unless the
// drawer says what changed since the slot's last draw.
HostTexture* SlotTextures[kSlotCount];
bool SlotTextureCurrent[kSlotCount];  // the texture held the slot's picture at its last draw
HostTexture* BackTexture = nullptr;
// Whether the final pass has drawn since the display started, and whether
// anything was written in software since the last present.
bool FinalPassSeen = false;
bool WrittenThisFrame = false;

// What the renderer's back buffer holds: whether it differs from the last
// presented picture, and the one covering quad it holds when it holds only
// that (drawn on black or over all of it), so that the same quad of an
// unchanged texture need not be drawn again.
struct QuadRecord {
  bool valid;
  int slot;
  float corners[8];
  Rect source;
  float alpha;
  bool direct;  // put in one to one from the slot's pixels, with no texture between
};
bool BackChanged = true;
QuadRecord BackQuad{};

bool SameQuad(const QuadRecord& a, const QuadRecord& b) {
  if (!a.valid || !b.valid || a.slot != b.slot || a.alpha != b.alpha || a.direct != b.direct) return false;
  if (a.source.left != b.source.left || a.source.top != b.source.top || a.source.right != b.source.right ||
      a.source.bottom != b.source.bottom)
    return false;
  for (int i = 0; i < 8; ++i)
    if (a.corners[i] != b.corners[i]) return false;
  return true;
}

// Anything drawn on the back buffer but a recorded quad.
void NoteBackDrawn() {
  BackChanged = true;
  BackQuad.valid = false;
}

void DropTextures() {
  for (HostTexture*& t : SlotTextures) {
    HostDestroyTexture(t);
    t = nullptr;
  }
  memset(SlotTextureCurrent, 0, sizeof SlotTextureCurrent);
  HostDestroyTexture(BackTexture);
  BackTexture = nullptr;
  NoteBackDrawn();
}

// The renderer's form of the back buffer (kept between presents).
int SelectBackTarget() { return HostSetRenderTarget(nullptr); }

void ClearBackTarget() {
  SelectBackTarget();
  HostClearTarget(0);
  Display.backBufferDrawn = 0;
  NoteBackDrawn();
}

// The renderer's texture of a surface, made or remade at width x height (the
// part of the surface that is drawn, from its top-left) and filled with that
// part of its current picture.
HostTexture* UploadTexture(HostTexture*& t, const HostSurface* s, i32 width, i32 height) {
  if (!s) return nullptr;
  i32 w = 0, h = 0;
  HostTextureSize(t, &w, &h);
  if (t && (w != width || h != height)) {
    HostDestroyTexture(t);
    t = nullptr;
  }
  if (!t) t = HostCreateTexture(width, height, 0);
  const Rect all{0, 0, width, height};
  if (!t || !HostUploadSurface(t, s, &all, 1)) return nullptr;
  return t;
}

// A slot's texture brought up to its picture. With changed (what differs in
// the slot since its last draw) only that part is uploaded, provided the
// texture still holds the rest; *same tells that nothing had to be. The
// texture covers the top-left part of the slot that source reaches (all of
// it without a source): slot 0 is made at the back buffer's size, often far
// larger than the picture it shows, and a texture of its full size would be
// cleared and converted for nothing.
HostTexture* UploadSlotTexture(int slot, const Rect* changed, const Rect* source, bool* same) {
  *same = false;
  HostSurface* s = GetSlotSurface(slot);
  HostTexture* t = SlotTextures[slot];
  if (!s) return nullptr;
  i32 needW = s->width, needH = s->height;
  if (source && source->left >= 0 && source->top >= 0 && source->right <= s->width && source->bottom <= s->height &&
      source->left < source->right && source->top < source->bottom) {
    needW = source->right;
    needH = source->bottom;
  }
  i32 w = 0, h = 0;
  HostTextureSize(t, &w, &h);
  const bool fits = t && w >= needW && h >= needH && w <= s->width && h <= s->height;
  const bool current = fits && SlotTextureCurrent[slot] && !HostTextureIsLost(t);
  SlotTextureCurrent[slot] = false;
  if (current && changed) {
    const Rect r{std::max(changed->left, 0), std::max(changed->top, 0), std::min(changed->right, w),
                 std::min(changed->bottom, h)};
    if (r.left >= r.right || r.top >= r.bottom) {
      *same = true;
    } else if (!HostUploadSurface(t, s, &r, 1)) {
      return nullptr;
    }
  } else {
    // A texture too small for this draw grows to the whole slot at once, so
    // that draws of varying parts do not remake it again and again.
    if (t && !fits) {
      needW = s->width;
      needH = s->height;
    } else if (t) {
      needW = w;
      needH = h;
    }
    if (!UploadTexture(SlotTextures[slot], s, needW, needH)) return nullptr;
  }
  SlotTextureCurrent[slot] = true;
  return SlotTextures[slot];
}

// Loads a slot's picture again from where it came from.
int ReloadSlotPicture(int slot) {
  const SlotSource& src = SlotSources[slot];
  // The loaders record the source again; hand them copies, not the record.
  char archive[kPathBytes], file[kPathBytes];
  memcpy(archive, src.archive, sizeof archive);
  memcpy(file, src.file, sizeof file);
  archive[kPathBytes - 1] = file[kPathBytes - 1] = '\0';
  if (src.kind == 1) return LoadImageWithOverlays(slot, src.overlayBits, archive, file, int(src.toneMode));
  // Only the loader that takes odd widths (and no tone) made such a slot;
  // the plain one would refuse the same picture now.
  if (src.width & 1) {
    ZelFrameRecord rec{};
    return LoadImageToSlotWithRect(file, slot, int(src.frameNumber), &rec, nullptr, archive);
  }
  return LoadImageToSlot(file, slot, int(src.frameNumber), archive, int(src.toneMode));
}

// Brings up the renderer and the back buffer; the common part of both starts.
int StartDisplay(HostWindow* hwnd, int bitsPerPixel, u32 vsync) {
  if (!HostRendererOpen(hwnd, int(vsync))) return 0;
  i32 w = 0, h = 0;
  if (!HostRendererOutputSize(&w, &h) || w <= 0 || h <= 0) {
    HostRendererClose();
    return 0;
  }
  Display.bitDepth = (bitsPerPixel == 16 || bitsPerPixel == 24) ? bitsPerPixel : 32;
  Display.backBuffer = HostCreateSurface(w, h, Display.bitDepth);
  if (!Display.backBuffer) {
    HostRendererClose();
    return 0;
  }
  Display.backWidth = w;
  Display.backHeight = h;
  HostRendererInfo info;
  if (HostRendererGetInfo(&info)) Display.hardwareBlitAdapter = info.accelerated;
  // SSE2 is part of every x86-64 processor; the vector paths of the blitters
  // key on these flags.
#if defined(__x86_64__) || defined(__SSE2__)
  Display.mmx = 1;
  Display.sse = 1;
#endif
  DisplayWindow = hwnd;
  Display.ready = 1;
  ReadDisplayPixelFormat(Display.backBuffer);
  memset(SlotTextureCurrent, 0, sizeof SlotTextureCurrent);
  ClearBackTarget();
  FinalPassSeen = false;
  WrittenThisFrame = false;
  return 1;
}

// No display has started in this process yet: the slot records are still
// the zeros the program started with, since only a slot with a surface gets
// a record.
bool FirstStart = true;

int FinishStart(int reload) {
  if (!reload) {
    // At the first start the records are pages nothing has touched yet:
    // even reading them would make the system map them, one by one.
    if (FirstStart) {
      FirstStart = false;
      return 1;
    }
    // Only the records in use are cleared: the others are mostly pages that
    // nothing has written yet, and writing zeros into them would only make
    // the system hand them out.
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (!SlotInfos[slot].used && SlotSources[slot].file[0] == '\0') continue;
      SlotInfos[slot] = SlotInfo{};
      SlotSources[slot] = SlotSource{};
    }
    return 1;
  }
  if (ReloadDisplayResources()) return 1;
  ReleaseDisplay();
  return 0;
}

// Brings a picture written in software into the renderer's back buffer.
int UploadWrittenBackBuffer() {
  if (!Display.backBufferWritten) return 1;
  HostTexture* t = UploadTexture(BackTexture, Display.backBuffer, Display.backBuffer->width, Display.backBuffer->height);
  NoteBackDrawn();
  if (!t || !SelectBackTarget() || !HostCopyTexture(t, 0, 0, Display.backWidth, Display.backHeight)) return 0;
  Display.backBufferWritten = 0;
  return 1;
}

// Whether an opaque quad of the whole texture (or of a part inside it) is a
// rectangle over all of the back buffer, so that a clear before it is unseen.
bool CoversBackTarget(const HostTexture* t, const float c[8], const Rect* source, float alpha) {
  if (alpha < 1.0f) return false;
  i32 tw = 0, th = 0;
  HostTextureSize(t, &tw, &th);
  if (source && (source->left < 0 || source->top < 0 || source->right > tw || source->bottom > th ||
                 source->right <= source->left || source->bottom <= source->top))
    return false;
  const bool upright = c[0] == c[6] && c[2] == c[4] && c[1] == c[3] && c[5] == c[7];
  // Corners stand half a pixel up and left of the edges the renderer fills
  // (the screen fit's quad runs from -0.5 to 1279.5 to fill 1280 pixels).
  return upright && c[0] + 0.5f <= 0.0f && c[1] + 0.5f <= 0.0f && c[2] + 0.5f >= float(Display.backWidth) &&
         c[5] + 0.5f >= float(Display.backHeight);
}

// Whether an opaque quad shows the slot one to one over the whole back
// buffer. The software renderer then takes the slot's pixels straight into
// the back buffer: a texture of the slot in between would be one more
// full-screen picture to make, fill and draw.
bool OneToOne(const HostSurface* s, const float c[8], const Rect* source, float alpha) {
  if (!s || alpha < 1.0f || Display.hardwareBlitAdapter) return false;
  const i32 w = Display.backWidth, h = Display.backHeight;
  if (s->width < w || s->height < h || (!source && (s->width != w || s->height != h))) return false;
  if (source && (source->left != 0 || source->top != 0 || source->right != w || source->bottom != h)) return false;
  // Corners are on pixel centres: pixel 0 spans -0.5 to 0.5.
  const float l = -0.5f, t = -0.5f, r = float(w) - 0.5f, b = float(h) - 0.5f;
  return c[0] == l && c[1] == t && c[2] == r && c[3] == t && c[4] == r && c[5] == b && c[6] == l && c[7] == b;
}

// DrawQuad's one-to-one form. When the back buffer holds this very quad put
// in the same way, only what changed in the slot since is put in again.
// pixels: the slot's surface, or one that holds what the slot is about to.
bool DrawOneToOne(int slot, const HostSurface* s, const QuadRecord& quad, const Rect* changed) {
  const Rect all{0, 0, Display.backWidth, Display.backHeight};
  Rect r = all;
  if (changed && SameQuad(quad, BackQuad)) {
    r = Rect{std::max(changed->left, 0), std::max(changed->top, 0), std::min(changed->right, all.right),
             std::min(changed->bottom, all.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) {
      Display.backBufferWritten = 0;
      Display.backBufferDrawn = 1;
      return true;
    }
  }
  // The slot's texture, if any, missed this picture.
  SlotTextureCurrent[slot] = false;
  if (!SelectBackTarget() || !HostUploadSurfaceToBack(s, &r)) {
    NoteBackDrawn();
    return false;
  }
  Display.backBufferWritten = 0;
  Display.backBufferDrawn = 1;
  BackChanged = true;
  BackQuad = quad;
  return true;
}

int DrawQuad(int slot, const float cornersXY[8], const Rect* source, float alpha, int clear, const Rect* changed) {
  if (!Display.ready || slot < 0 || slot >= kSlotCount || !cornersXY) return 0;
  if (clear && OneToOne(GetSlotSurface(slot), cornersXY, source, alpha)) {
    QuadRecord quad{true, slot, {}, source ? *source : Rect{-1, -1, -1, -1}, alpha, true};
    memcpy(quad.corners, cornersXY, sizeof quad.corners);
    // Where the back buffer cannot take it, the texture's way below still can.
    if (DrawOneToOne(slot, GetSlotSurface(slot), quad, changed)) return 1;
  }
  bool same = false;
  HostTexture* t = UploadSlotTexture(slot, changed, source, &same);
  if (!t || !SelectBackTarget()) return 0;
  QuadRecord quad{clear != 0, slot, {}, source ? *source : Rect{-1, -1, -1, -1}, alpha};
  memcpy(quad.corners, cornersXY, sizeof quad.corners);
  if (clear) {
    // The back buffer holds this very quad of this very picture already.
    Display.backBufferWritten = 0;
    if (same && SameQuad(quad, BackQuad)) {
      Display.backBufferDrawn = 1;
      return 1;
    }
  }
  HostSetTextureFilter(t, 1);
  if (clear) {
    if (!CoversBackTarget(t, cornersXY, source, alpha)) HostClearTarget(0);
  } else if (!UploadWrittenBackBuffer()) {
    return 0;
  }
  SelectBackTarget();
  int ok = HostDrawTextureQuad(t, cornersXY, source, alpha, alpha >= 1.0f ? kHostBlendNone : kHostBlendAlpha);
  Display.backBufferDrawn = 1;
  BackChanged = true;
  BackQuad = ok ? quad : QuadRecord{};
  return ok;
}

// The screen fit's quad corners and source rectangle (a stretch fit of the
// back buffer when there is none).
Rect FitCorners(float corners[8]) {
  ScreenFit fallback{};
  const ScreenFit* fit = ScreenFitObject;
  if (!fit) {
    fallback.mode = kScaleStretch;
    fallback.screenWidth = Display.backWidth;
    fallback.screenHeight = Display.backHeight;
    UpdateScaleQuad(&fallback);
    fit = &fallback;
  }
  for (int i = 0; i < 4; ++i) {
    corners[i * 2] = fit->quad[i].x;
    corners[i * 2 + 1] = fit->quad[i].y;
  }
  return fit->source;
}

int DrawThroughFit(int slot, const Rect* changed) {
  float corners[8];
  const Rect source = FitCorners(corners);
  return DrawQuad(slot, corners, &source, 1.0f, 1, changed);
}

// Puts this frame's picture in the window and shows it. A frame in which
// nothing was drawn shows the previous picture again.
int ShowFrame() {
  if (!FinalPassSeen && !WrittenThisFrame) {
    // Until the frame composer's final pass first runs, the screen image
    // (slot 1) is shown through the screen fit.
    if (!DrawThroughFit(kSlotScreenImage, nullptr) && SelectBackTarget()) {
      HostClearTarget(0);
      NoteBackDrawn();
    }
  }
  if (!UploadWrittenBackBuffer()) return 0;
  WrittenThisFrame = false;
  const int changed = BackChanged ? 1 : 0;
  BackChanged = false;
  return HostRendererPresent(changed);
}

}  // namespace

int InitDisplayWindowed(HostWindow* hwnd, int reload) {
  if (Display.ready) ReleaseDisplay();
  DisplaySettings settings{};
  LoadDisplaySettings(&settings);
  memset(&Display, 0, sizeof Display);
  Display.vsync = settings.VSync ? 1 : 0;
  if (!StartDisplay(hwnd, 32, Display.vsync)) return 0;
  Display.windowed = 1;
  Display.flipChain = 0;
  return FinishStart(reload);
}

int InitDisplayFullScreen(HostWindow* hwnd, int bitsPerPixel, int reload) {
  if (Display.ready) ReleaseDisplay();
  DisplaySettings settings{};
  LoadDisplaySettings(&settings);
  memset(&Display, 0, sizeof Display);
  Display.vsync = settings.VSync ? 1 : 0;
  if (!HostEnterExclusiveFullScreen(hwnd, i32(settings.Size_Full.Width), i32(settings.Size_Full.Height))) return 0;
  if (!StartDisplay(hwnd, bitsPerPixel, Display.vsync)) {
    HostLeaveExclusiveFullScreen(hwnd);
    return 0;
  }
  Display.windowed = 0;
  Display.flipChain = 1;
  return FinishStart(reload);
}

void ReleaseDisplay() {
  // A rebuild reloads every slot from its source record, deferred or not.
  memset(SlotPictureDeferred, 0, sizeof SlotPictureDeferred);
  PendingSlotCopy.on = false;
  ReleaseChipTextures();
  DropTextures();
  for (HostSurface*& s : Display.slots) {
    HostDestroySurface(s);
    s = nullptr;
  }
  HostDestroySurface(Display.backBuffer);
  Display.backBuffer = nullptr;
  if (Display.ready && !Display.windowed) HostLeaveExclusiveFullScreen(DisplayWindow);
  HostRendererClose();
  DisplayWindow = nullptr;
  Display.ready = 0;
  Display.backBufferDrawn = Display.backBufferWritten = Display.deviceLost = 0;
}

int ReloadDisplayResources() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!SlotInfos[slot].used) continue;
    if (!CreateSlotSurface(slot, int(SlotInfos[slot].width), int(SlotInfos[slot].height))) return 0;
    if (SlotSources[slot].file[0] != '\0' && !ReloadSlotPicture(slot)) return 0;
  }
  if (MoviePlayMode != 0 && !(OpenMovie(nullptr, 1) && StartMovieStream())) {
    MoviePlayMode = 0;
    ReleaseMovie();
  }
  PlatformHooks.RestoreDisplayAssets();
  PlatformHooks.RenderMessageText(0);
  if (ChipManagerObject && !RestoreAllChips()) return 0;
  return 1;
}

int RestoreLostSurfaces() {
  if (!Display.ready) return 1;
  SettleSlotCopy();
  if (HostRendererTakeReset() != kHostResetNone) Display.deviceLost = 1;
  if (Display.deviceLost) {
    // The renderer keeps only copies of software pictures, made again at the
    // next draw, and its back buffer, which starts black again.
    DropTextures();
    ClearBackTarget();
    Display.deviceLost = 0;
    if (ChipManagerObject && !RestoreAllChips()) return 0;
  }
  if (Display.backBuffer && Display.backBuffer->lost) {
    if (!HostRestoreSurface(Display.backBuffer)) return 0;
    FillSurfaceColor(Display.backBuffer, 0);
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    HostSurface* s = Display.slots[slot];
    if (!s || !s->lost) continue;
    if (!HostRestoreSurface(s)) return 0;
    FillSurfaceColor(s, 0);
    SlotPictureDeferred[slot] = false;
    if (SlotSources[slot].file[0] != '\0' && !ReloadSlotPicture(slot)) return 0;
  }
  return 1;
}

int DrawSlotQuad(int slot, const float cornersXY[8], const Rect* source, float alpha, int clear) {
  FinalPassSeen = true;
  return DrawQuad(slot, cornersXY, source, alpha, clear, nullptr);
}

int DrawSlotThroughScreenFit(int slot, const Rect* changed) {
  FinalPassSeen = true;
  return DrawThroughFit(slot, changed);
}

int DrawSlotOneToOneFrom(int slot, int standIn) {
  if (!Display.ready || slot < 0 || slot >= kSlotCount || standIn < 0 || standIn >= kSlotCount) return 0;
  const HostSurface* s = SlotSurfaceAsIs(standIn);
  float corners[8];
  const Rect source = FitCorners(corners);
  if (!OneToOne(s, corners, &source, 1.0f)) return 0;
  QuadRecord quad{true, slot, {}, source, 1.0f, true};
  memcpy(quad.corners, corners, sizeof quad.corners);
  FinalPassSeen = true;
  return DrawOneToOne(slot, s, quad, nullptr) ? 1 : 0;
}

void SyncBackBufferFromRenderer() {
  HostSurface* b = Display.backBuffer;
  if (!Display.ready || !Display.backBufferDrawn || !b || b->lost || !SelectBackTarget()) return;
  const Rect all{0, 0, b->width, b->height};
  HostMarkSurfaceWritten(b, all);
  if (b->bitsPerPixel == 32) {
    if (HostReadTargetPixels(&all, reinterpret_cast<u32*>(b->pixels), b->pitch)) Display.backBufferDrawn = 0;
    return;
  }
  std::vector<u32> pixels(size_t(b->width) * size_t(b->height));
  if (!HostReadTargetPixels(&all, pixels.data(), b->width * 4)) return;
  Display.backBufferDrawn = 0;
  const PixelFormat f = MakePixelFormat(b->bitsPerPixel);
  const int bpp = b->bitsPerPixel / 8;
  for (i32 y = 0; y < b->height; ++y) {
    u8* row = b->pixels + size_t(y) * size_t(b->pitch);
    for (i32 x = 0; x < b->width; ++x, row += bpp) {
      u32 p = pixels[size_t(y) * size_t(b->width) + size_t(x)];
      u32 v = PackPixel(f, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      row[0] = u8(v);
      row[1] = u8(v >> 8);
      if (bpp == 3) row[2] = u8(v >> 16);
    }
  }
}

void BeginBackBufferWrite() {
  SyncBackBufferFromRenderer();
  Display.backBufferDrawn = 0;
  Display.backBufferWritten = 1;
  WrittenThisFrame = true;
}

namespace {
// A window whose client area became smaller than the game set it (a window
// manager's squeeze, a snap to half a screen) goes back to its previous place
// and its size. A minimised window is left alone: restoring it here would
// undo the player's own minimise.
void RestoreShrunkWindow(HostWindow* hwnd) {
  HostWindow* w = HostCurrentWindow();
  if (!w || w != hwnd || HostIsWindowMinimised(w)) return;
  if (HostGetWindowForm(w) != kHostFormWindowed) return;
  i32 cw = 0, ch = 0;
  if (!HostGetClientSize(w, &cw, &ch) || (cw >= ClientWidth && ch >= ClientHeight)) return;
  GameSettings.WndPos[0] = PrevWndPos[0];
  GameSettings.WndPos[1] = PrevWndPos[1];
  HostSetWindowForm(w, kHostFormWindowed, PrevWndPos[0], PrevWndPos[1], ClientWidth, ClientHeight);
  HostSetWindowTopMost(w, false);
  HostShowWindow(w);
}
}  // namespace

int PresentFrame(HostWindow* hwnd) {
  if (!Display.ready || !Display.backBuffer || !HostRendererIsOpen()) return 0;
  RestoreShrunkWindow(hwnd);
  if (HostRendererTakeReset() != kHostResetNone) Display.deviceLost = 1;
  // The caller repairs with RestoreLostSurfaces and draws again.
  if (Display.deviceLost) return 0;
  return ShowFrame();
}

void ClearAndPresent(HostWindow* hwnd) {
  if (!Display.ready || !Display.backBuffer || !HostRendererIsOpen()) return;
  FillSurfaceColor(Display.backBuffer, 0);
  ShowFrame();
}

int DeferSlotPicture(int slot, const char* archive, const char* name) {
  if (slot < 0 || slot >= kSlotCount || !name) return 0;
  SlotSource src{};
  if (SjisCopyBounded(src.file, sizeof src.file, name) != strlen(name)) return 0;
  if (archive && SjisCopyBounded(src.archive, sizeof src.archive, archive) != strlen(archive)) return 0;
  ZelFrameRecord info;
  u32 bpp = 0;
  if (!ReadZelFrameInfo(name, archive, &info, &bpp, 1, 0)) return 0;
  // The slot's earlier deferred picture, if any, is replaced, not decoded.
  SlotPictureDeferred[slot] = false;
  if (!CreateSlotSurface(slot, int(info.width), int(info.height))) return 0;
  src.kind = 0;
  src.frameNumber = 1;
  src.width = info.width;
  src.height = info.height;
  SlotSources[slot] = src;
  SlotPictureDeferred[slot] = true;
  return 1;
}

void LoadDeferredSlotPicture(int slot) {
  if (slot < 0 || slot >= kSlotCount || !SlotPictureDeferred[slot]) return;
  SlotPictureDeferred[slot] = false;
  // The loader records the source again; it gets copies, not the record.
  char archive[kPathBytes], file[kPathBytes];
  memcpy(archive, SlotSources[slot].archive, sizeof archive);
  memcpy(file, SlotSources[slot].file, sizeof file);
  archive[kPathBytes - 1] = file[kPathBytes - 1] = '\0';
  ZelFrameRecord record;
  u32 bits = 0;
  if (!LoadImageToSlotWithRect(file, slot, 1, &record, &bits, archive[0] ? archive : nullptr))
    fprintf(stderr, "keltivane: the picture \"%s\" is damaged; slot %d stays black\n", file, slot);
}
