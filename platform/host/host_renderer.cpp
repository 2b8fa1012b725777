#include "platform/host/host_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/host/host_capture.h"
#include "platform/host/host_sdl_internal.h"
#include "platform/host/host_sdl_memory.h"
#include "platform/host/host_window.h"

struct HostTexture {
  SDL_Texture* texture;  // null while lost
  i32 width;
  i32 height;
  int renderTarget;
  int linear;
  u32 format;  // SDL's pixel format: ARGB8888, or the window's own for the back buffer
};

namespace {

struct RendererState {
  SDL_Renderer* renderer = nullptr;
  SDL_Window* window = nullptr;
  int vsync = 0;
  u32 frames = 0;
  std::vector<HostTexture*> textures;  // every live texture, for device resets
  // The back buffer: a render target of the window's size at opening that
  // keeps its picture between presents (the window's own buffer does not);
  // the present copies it to the window. Null without render targets: then
  // drawing goes straight to the window.
  HostTexture* back = nullptr;
  // In a headless run, the picture the renderer draws on in place of the
  // window (see OpenCanvasRenderer); it keeps its content between presents,
  // so it is the back buffer itself and back stays null.
  SDL_Surface* canvas = nullptr;
  void* canvasPixels = nullptr;
  // The software renderer draws into the window's own picture, which keeps
  // what it was given: a present then gives it only what was drawn on the
  // back buffer since the last one.
  bool windowKeepsPicture = false;
  SDL_Rect backDrawn{0, 0, 0, 0};  // back buffer pixels drawn since the last present
  u32 windowUpdates = 0;           // times the window was given pixels
  std::vector<u32> rowBand;        // back buffer rows read to be compared with the window's
} R;

std::atomic<int> PendingReset{kHostResetNone};
bool CanvasAllowed = true;
// The window must be shown again even if the picture did not change: it was
// (re)shown, exposed or resized, or the renderer started or was reset.
std::atomic<bool> WindowNeedsPicture{true};
// The back buffer is all black: nothing was drawn on it since it was made or
// cleared black. Putting a blank surface into it then changes nothing.
std::atomic<bool> BackBlack{false};

bool TargetIsBack() {
  if (!R.renderer) return false;
  SDL_Texture* target = SDL_GetRenderTarget(R.renderer);
  return R.back ? R.back->texture && target == R.back->texture : R.canvas && !target;
}

// Pixels of the back buffer drawn since the last present: w x h at (x, y),
// cut to the back buffer at the present.
void NoteBackDrawn(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  SDL_Rect& d = R.backDrawn;
  if (d.w <= 0 || d.h <= 0) {
    d = SDL_Rect{x, y, w, h};
    return;
  }
  const int right = std::max(d.x + d.w, x + w), bottom = std::max(d.y + d.h, y + h);
  d.x = std::min(d.x, x);
  d.y = std::min(d.y, y);
  d.w = right - d.x;
  d.h = bottom - d.y;
}

void NoteBackDrawnAll() { NoteBackDrawn(0, 0, 1 << 24, 1 << 24); }

// Anything drawn where the back buffer is the target, inside area (null:
// anywhere).
void NoteTargetDrawn(const SDL_Rect* area = nullptr) {
  if (!TargetIsBack()) return;
  BackBlack.store(false);
  if (area) NoteBackDrawn(area->x, area->y, area->w, area->h);
  else NoteBackDrawnAll();
}

void RaiseReset(int kind) {
  // Lost targets hold nothing known.
  BackBlack.store(false);
  int now = PendingReset.load();
  while (kind > now && !PendingReset.compare_exchange_weak(now, kind)) {
  }
}

// Runs on whichever thread queues the event, so it only records the signal.
int ResetWatch(void*, SDL_Event* e) {
  if (e->type == SDL_RENDER_TARGETS_RESET) RaiseReset(kHostResetTargets);
  if (e->type == SDL_RENDER_DEVICE_RESET) RaiseReset(kHostResetDevice);
  if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET) WindowNeedsPicture.store(true);
  if (e->type == SDL_WINDOWEVENT) {
    switch (e->window.event) {
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED: WindowNeedsPicture.store(true); break;
      default: break;
    }
  }
  return 0;
}

// A texture of the given SDL pixel format, listed for device resets.
HostTexture* CreateTexture(i32 width, i32 height, int renderTarget, u32 format);

void DropTexture(HostTexture* t) {
  if (t->texture) SDL_DestroyTexture(t->texture);
  t->texture = nullptr;
}

// Makes the SDL texture again after a close or a device reset; a render
// target starts black.
bool EnsureTexture(HostTexture* t) {
  if (t->texture) return true;
  if (!R.renderer) return false;
  t->texture = SDL_CreateTexture(R.renderer, t->format,
                                 t->renderTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING,
                                 t->width, t->height);
  if (!t->texture) return false;
  SDL_SetTextureScaleMode(t->texture, t->linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (t->renderTarget) {
    SDL_Texture* was = SDL_GetRenderTarget(R.renderer);
    SDL_SetRenderTarget(R.renderer, t->texture);
    SDL_SetRenderDrawColor(R.renderer, 0, 0, 0, 255);
    SDL_RenderClear(R.renderer);
    SDL_SetRenderTarget(R.renderer, was);
    if (t == R.back) {
      BackBlack.store(true);
      NoteBackDrawnAll();
    }
  }
  return true;
}

// The SDL target that "the back buffer" means.
SDL_Texture* BackTexture() {
  if (!R.back || !EnsureTexture(R.back)) return nullptr;
  return R.back->texture;
}

SDL_BlendMode ToSdlBlend(HostBlendMode blend) {
  switch (blend) {
    case kHostBlendAlpha: return SDL_BLENDMODE_BLEND;
    case kHostBlendAdd: return SDL_BLENDMODE_ADD;
    default: return SDL_BLENDMODE_NONE;
  }
}

// Widens one row of a surface to ARGB8888.
void RowToArgb(const HostSurface* s, const u8* src, u32* dst, int opaque) {
  const u32 alpha = opaque ? 0xFF000000u : 0u;
  switch (s->bitsPerPixel) {
    case 32: {
      // The frame's present texture goes through here every frame: four
      // pixels at a time, at the speed of a copy.
      i32 x = 0;
#if defined(__SSE2__)
      const __m128i a = _mm_set1_epi32(int(alpha));
      for (; x + 4 <= s->width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(x) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(v, a));
      }
#endif
      for (; x < s->width; ++x) {
        u32 v;
        memcpy(&v, src + size_t(x) * 4, 4);
        dst[x] = v | alpha;
      }
      break;
    }
    case 24:
      for (i32 x = 0; x < s->width; ++x)
        dst[x] = 0xFF000000u | u32(src[x * 3]) | (u32(src[x * 3 + 1]) << 8) | (u32(src[x * 3 + 2]) << 16);
      break;
    case 16:
      for (i32 x = 0; x < s->width; ++x) {
        u32 v = u32(src[x * 2]) | (u32(src[x * 2 + 1]) << 8);
        u32 r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        r = (r << 3) | (r >> 2);
        g = (g << 2) | (g >> 4);
        b = (b << 3) | (b >> 2);
        dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
      break;
  }
}

}  // namespace

u8 HostVertexAlphaByte(float a) {
  a = std::clamp(a, 0.0f, 1.0f);
  return u8(a * 255.0f + 0.5f);
}

namespace {

// Nobody sees the window of a headless run: the software renderer draws on a
// picture of our own instead. Neither the window's buffer nor a back buffer
// texture has to be made (SDL clears each as it makes it), and the picture's
// memory stays the kernel's zero pages until something is drawn on it. It
// has the back buffer texture's layout, so every blend onto it comes out as
// it did there.
SDL_Renderer* OpenCanvasRenderer(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
  const size_t pitch = size_t(w) * 4;
  void* pixels = HostMapLargeBlock(pitch * size_t(h));
  if (!pixels) return nullptr;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, int(pitch), SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
  if (!renderer) {
    SDL_FreeSurface(canvas);
    HostUnmapLargeBlock(pixels);
    return nullptr;
  }
  R.canvas = canvas;
  R.canvasPixels = pixels;
  return renderer;
}

// The OpenGL renderer string behind an accelerated renderer, or null when it
// does not draw with OpenGL. SDL leaves the renderer's context current.
const char* GlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || strncmp(info.name, "opengl", 6) != 0) return nullptr;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

bool ContainsNoCase(const char* text, const char* word) {
  const size_t n = strlen(word);
  for (; *text; ++text)
    if (strncasecmp(text, word, n) == 0) return true;
  return false;
}

}  // namespace

bool HostPreferSoftwareRenderer(const char* driverSetting, const char* glRenderer) {
  if (driverSetting && *driverSetting) return false;
  if (!glRenderer) return false;
  static const char* const kRasterisers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  for (const char* name : kRasterisers)
    if (ContainsNoCase(glRenderer, name)) return true;
  return false;
}

int HostRendererOpen(HostWindow* hostWindow, int vsync) {
  SDL_Window* window = HostSdlWindow(hostWindow);
  HostRendererClose();
  if (!window) return 0;
  HostCaptureConfigureFromEnvironment();
  const char* headless = getenv("KELTIVANE_HEADLESS");
  bool software = headless && *headless && strcmp(headless, "0") != 0;
  u32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  if (software) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // The software renderer hands its picture to the window system directly
  // (shared memory on X) rather than through a streaming texture of a 3-D
  // driver, which on a machine without a GPU is a software GL rasteriser and
  // costs more than the rest of a waiting pass together. The environment's
  // own setting of the hint still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (software && CanvasAllowed && HostVideoIsDummy()) R.renderer = OpenCanvasRenderer(window);
  if (!R.renderer) R.renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_TARGETTEXTURE);
  // OpenGL on a software rasteriser draws the same picture at many times the
  // cost of the software renderer, which hands it to the window directly.
  if (R.renderer && !software && HostPreferSoftwareRenderer(getenv("SDL_RENDER_DRIVER"), GlRendererName(R.renderer))) {
    SDL_DestroyRenderer(R.renderer);
    R.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!R.renderer && !software) {
    // No hardware device: the software renderer still shows the game.
    R.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!R.renderer) return 0;
  R.window = window;
  R.vsync = vsync;
  SDL_RendererInfo info;
  R.windowKeepsPicture = !R.canvas && SDL_GetRendererInfo(R.renderer, &info) == 0 && info.name &&
                         strcmp(info.name, "software") == 0;
  R.backDrawn = SDL_Rect{0, 0, 0, 0};
  PendingReset.store(kHostResetNone);
  WindowNeedsPicture.store(true);
  SDL_AddEventWatch(ResetWatch, nullptr);
  SDL_SetRenderDrawBlendMode(R.renderer, SDL_BLENDMODE_NONE);
  i32 w = 0, h = 0;
  if (R.canvas) {
    BackBlack.store(true);
  } else if (HostRendererOutputSize(&w, &h) && w > 0 && h > 0) {
    // In the window's own layout the present's copy is a plain copy of
    // rows; SDL converts between any two others pixel by pixel.
    const u32 windowFormat = SDL_GetWindowPixelFormat(window);
    R.back = CreateTexture(w, h, 1,
                           R.windowKeepsPicture && windowFormat == SDL_PIXELFORMAT_RGB888 ? windowFormat
                                                                                          : u32(SDL_PIXELFORMAT_ARGB8888));
    if (R.back) {
      HostSetTextureFilter(R.back, 0);
      SDL_SetRenderTarget(R.renderer, R.back->texture);
      BackBlack.store(true);
    }
  }
  return 1;
}

void HostRendererClose() {
  if (!R.renderer) return;
  HostDestroyTexture(R.back);
  R.back = nullptr;
  SDL_DelEventWatch(ResetWatch, nullptr);
  for (HostTexture* t : R.textures) DropTexture(t);
  SDL_DestroyRenderer(R.renderer);
  R.renderer = nullptr;
  R.window = nullptr;
  SDL_FreeSurface(R.canvas);
  HostUnmapLargeBlock(R.canvasPixels);
  R.canvas = nullptr;
  R.canvasPixels = nullptr;
  R.windowKeepsPicture = false;
}

int HostRendererIsOpen() { return R.renderer ? 1 : 0; }

int HostRendererOutputSize(i32* width, i32* height) {
  int w = 0, h = 0;
  if (!R.renderer || SDL_GetRendererOutputSize(R.renderer, &w, &h) != 0) return 0;
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

int HostEnterExclusiveFullScreen(HostWindow* hostWindow, i32 width, i32 height) {
  SDL_Window* window = HostSdlWindow(hostWindow);
  if (!window) return 0;
  if (width > 0 && height > 0) {
    SDL_DisplayMode want{}, got{};
    want.w = width;
    want.h = height;
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &got)) SDL_SetWindowDisplayMode(window, &got);
  }
  return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0 ? 1 : 0;
}

void HostLeaveExclusiveFullScreen(HostWindow* hostWindow) {
  SDL_Window* window = HostSdlWindow(hostWindow);
  if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN)
    SDL_SetWindowFullscreen(window, 0);
}

int HostRendererGetInfo(HostRendererInfo* info) {
  if (!info || !R.renderer) return 0;
  SDL_RendererInfo ri;
  if (SDL_GetRendererInfo(R.renderer, &ri) != 0) return 0;
  memset(info, 0, sizeof *info);
  snprintf(info->name, sizeof info->name, "%s", ri.name ? ri.name : "");
  const char* driver = SDL_GetCurrentVideoDriver();
  snprintf(info->videoDriver, sizeof info->videoDriver, "%s", driver ? driver : "");
  info->maxTextureWidth = ri.max_texture_width;
  info->maxTextureHeight = ri.max_texture_height;
  info->accelerated = (ri.flags & SDL_RENDERER_ACCELERATED) ? 1 : 0;
  info->vsync = (ri.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0;
  info->targetTextures = (ri.flags & SDL_RENDERER_TARGETTEXTURE) ? 1 : 0;
  HostRendererOutputSize(&info->outputWidth, &info->outputHeight);
  return 1;
}

namespace {

HostTexture* CreateTexture(i32 width, i32 height, int renderTarget, u32 format) {
  if (!R.renderer || width <= 0 || height <= 0) return nullptr;
  auto* t = new HostTexture{nullptr, width, height, renderTarget ? 1 : 0, 1, format};
  if (!EnsureTexture(t)) {
    delete t;
    return nullptr;
  }
  R.textures.push_back(t);
  return t;
}

}  // namespace

HostTexture* HostCreateTexture(i32 width, i32 height, int renderTarget) {
  return CreateTexture(width, height, renderTarget, SDL_PIXELFORMAT_ARGB8888);
}

void HostDestroyTexture(HostTexture* t) {
  if (!t) return;
  DropTexture(t);
  R.textures.erase(std::remove(R.textures.begin(), R.textures.end(), t), R.textures.end());
  delete t;
}

int HostTextureIsLost(const HostTexture* t) { return (!t || !t->texture) ? 1 : 0; }

void HostTextureSize(const HostTexture* t, i32* width, i32* height) {
  if (width) *width = t ? t->width : 0;
  if (height) *height = t ? t->height : 0;
}

void HostSetTextureFilter(HostTexture* t, int linear) {
  if (!t) return;
  t->linear = linear ? 1 : 0;
  if (t->texture) SDL_SetTextureScaleMode(t->texture, t->linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

int HostUploadSurface(HostTexture* t, const HostSurface* s, const Rect* rect, int opaque) {
  if (!t || !s || !s->pixels || s->lost) return 0;
  const Rect r = rect ? *rect : Rect{0, 0, s->width, s->height};
  if (r.left < 0 || r.top < 0 || r.right > s->width || r.bottom > s->height || r.right > t->width ||
      r.bottom > t->height || r.left >= r.right || r.top >= r.bottom)
    return 0;
  if (!EnsureTexture(t)) return 0;
  if (t == R.back) {
    BackBlack.store(false);
    NoteBackDrawn(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  std::vector<u32> staging;
  u32* dst = nullptr;
  int pitch = 0;
  SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
  bool locked = !t->renderTarget && SDL_LockTexture(t->texture, &area, reinterpret_cast<void**>(&dst), &pitch) == 0;
  if (!locked) {
    staging.resize(size_t(area.w) * size_t(area.h));
    dst = staging.data();
    pitch = area.w * 4;
  }
  HostSurface part = *s;
  part.width = area.w;
  const size_t leftBytes = size_t(r.left) * size_t(s->bitsPerPixel / 8);
  for (i32 y = 0; y < area.h; ++y)
    RowToArgb(&part, s->pixels + size_t(r.top + y) * size_t(s->pitch) + leftBytes,
              reinterpret_cast<u32*>(reinterpret_cast<u8*>(dst) + size_t(y) * size_t(pitch)), opaque);
  if (locked) {
    SDL_UnlockTexture(t->texture);
    return 1;
  }
  return SDL_UpdateTexture(t->texture, &area, dst, pitch) == 0 ? 1 : 0;
}

int HostUploadSurfaceToBack(const HostSurface* s, const Rect* rect) {
  if (!s || !s->pixels || s->lost || !rect || (!R.back && !R.canvas)) return 0;
  const Rect r = *rect;
  const i32 backW = R.back ? R.back->width : R.canvas->w, backH = R.back ? R.back->height : R.canvas->h;
  if (r.left < 0 || r.top < 0 || r.right > s->width || r.bottom > s->height || r.right > backW ||
      r.bottom > backH || r.left >= r.right || r.top >= r.bottom)
    return 0;
  SDL_Texture* back = R.back ? BackTexture() : nullptr;
  if (R.back && !back) return 0;
  if (s->blank && BackBlack.load()) return 1;
  BackBlack.store(false);
  NoteBackDrawn(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // Draws already queued for the back buffer come first.
  SDL_RenderFlush(R.renderer);
  if (R.canvas) {
    HostSurface part = *s;
    part.width = r.right - r.left;
    const size_t leftBytes = size_t(r.left) * size_t(s->bitsPerPixel / 8);
    for (i32 y = r.top; y < r.bottom; ++y)
      RowToArgb(&part, s->pixels + size_t(y) * size_t(s->pitch) + leftBytes,
                reinterpret_cast<u32*>(static_cast<u8*>(R.canvas->pixels) + size_t(y) * size_t(R.canvas->pitch)) +
                    r.left,
                1);
    return 1;
  }
  if (s->bitsPerPixel != 32) return HostUploadSurface(R.back, s, rect, 1);
  const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
  const u8* first = s->pixels + size_t(r.top) * size_t(s->pitch) + size_t(r.left) * 4;
  return SDL_UpdateTexture(back, &area, first, s->pitch) == 0 ? 1 : 0;
}

int HostUploadArgb(HostTexture* t, const Rect* rect, const u32* pixels, i32 pitchBytes) {
  if (!t || !rect || !pixels) return 0;
  if (rect->left < 0 || rect->top < 0 || rect->right > t->width || rect->bottom > t->height ||
      rect->right <= rect->left || rect->bottom <= rect->top)
    return 0;
  if (!EnsureTexture(t)) return 0;
  if (t == R.back) {
    BackBlack.store(false);
    NoteBackDrawn(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  }
  SDL_Rect area{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
  return SDL_UpdateTexture(t->texture, &area, pixels, pitchBytes) == 0 ? 1 : 0;
}

int HostSetRenderTarget(HostTexture* target) {
  if (!R.renderer) return 0;
  if (target && (!target->renderTarget || !EnsureTexture(target))) return 0;
  return SDL_SetRenderTarget(R.renderer, target ? target->texture : BackTexture()) == 0 ? 1 : 0;
}

int HostClearTarget(u32 colorBgr) {
  if (!R.renderer) return 0;
  const bool back = TargetIsBack();
  // Black over black changes no colour (the fourth byte of the back buffer
  // is never shown), and the back buffer's memory may still be untouched.
  if (back && (colorBgr & 0xFFFFFFu) == 0 && BackBlack.load()) return 1;
  SDL_SetRenderDrawColor(R.renderer, u8(colorBgr), u8(colorBgr >> 8), u8(colorBgr >> 16), 255);
  if (SDL_RenderClear(R.renderer) != 0) {
    if (back) BackBlack.store(false);
    return 0;
  }
  if (back) {
    BackBlack.store((colorBgr & 0xFFFFFFu) == 0);
    NoteBackDrawnAll();
  }
  return 1;
}

int HostDrawTriangles(HostTexture* texture, const HostVertex* vertices, int vertexCount, const int* indices,
                      int indexCount, HostBlendMode blend) {
  if (!R.renderer || !vertices || vertexCount <= 0) return 0;
  if (indices) {
    for (int i = 0; i < indexCount; ++i)
      if (indices[i] < 0 || indices[i] >= vertexCount) return 0;
  }
  SDL_Texture* tex = nullptr;
  float invW = 1.0f, invH = 1.0f;
  if (texture) {
    if (!EnsureTexture(texture)) return 0;
    tex = texture->texture;
    SDL_SetTextureBlendMode(tex, ToSdlBlend(blend));
    invW = 1.0f / float(texture->width);
    invH = 1.0f / float(texture->height);
  }
  std::vector<SDL_Vertex> v(static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    v[i].position = SDL_FPoint{vertices[i].x + 0.5f, vertices[i].y + 0.5f};
    v[i].color = SDL_Color{255, 255, 255, HostVertexAlphaByte(vertices[i].alpha)};
    v[i].tex_coord = SDL_FPoint{vertices[i].u * invW, vertices[i].v * invH};
  }
  if (!tex) SDL_SetRenderDrawBlendMode(R.renderer, ToSdlBlend(blend));
  NoteTargetDrawn();
  return SDL_RenderGeometry(R.renderer, tex, v.data(), vertexCount, indices, indices ? indexCount : 0) == 0 ? 1 : 0;
}

int HostDrawTextureQuad(HostTexture* texture, const float c[8], const Rect* source, float alpha, HostBlendMode blend) {
  if (!texture || !c) return 0;
  Rect src = source ? *source : Rect{0, 0, texture->width, texture->height};
  HostVertex v[4] = {
      {c[0], c[1], float(src.left), float(src.top), alpha},
      {c[2], c[3], float(src.right), float(src.top), alpha},
      {c[4], c[5], float(src.right), float(src.bottom), alpha},
      {c[6], c[7], float(src.left), float(src.bottom), alpha},
  };
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  return HostDrawTriangles(texture, v, 4, kIndices, 6, blend);
}

int HostCopyTexture(HostTexture* texture, i32 x, i32 y, i32 width, i32 height) {
  if (!R.renderer || !texture || !EnsureTexture(texture)) return 0;
  width = std::min(width, texture->width);
  height = std::min(height, texture->height);
  SDL_Rect src{0, 0, width, height};
  SDL_Rect dst{x, y, width, height};
  SDL_SetTextureBlendMode(texture->texture, SDL_BLENDMODE_NONE);
  NoteTargetDrawn(&dst);
  return SDL_RenderCopy(R.renderer, texture->texture, &src, &dst) == 0 ? 1 : 0;
}

namespace {

// Reads area of the current target as 32-bit pixels holding the colour in
// their low three bytes (the fourth is left as the target has it). A target
// already laid out so is copied row by row; asking SDL for another layout
// would have it convert every pixel on its own slow path.
bool ReadTargetRaw(const SDL_Rect* area, u32* pixels, int pitchBytes) {
  Uint32 native = SDL_PIXELFORMAT_UNKNOWN;
  if (SDL_Texture* target = SDL_GetRenderTarget(R.renderer)) SDL_QueryTexture(target, &native, nullptr, nullptr, nullptr);
  else if (R.canvas) native = R.canvas->format->format;
  else if (R.window) native = SDL_GetWindowPixelFormat(R.window);
  const bool sameLayout = native == SDL_PIXELFORMAT_RGB888 || native == SDL_PIXELFORMAT_ARGB8888;
  const Uint32 format = sameLayout ? native : Uint32(SDL_PIXELFORMAT_ARGB8888);
  return SDL_RenderReadPixels(R.renderer, area, format, pixels, pitchBytes) == 0;
}

bool ReadCaptureRows(void* black, i32 top, i32 rows, u32* pixels, i32 pitchBytes) {
  i32 w = 0;
  if (SDL_Texture* target = SDL_GetRenderTarget(R.renderer)) SDL_QueryTexture(target, nullptr, nullptr, &w, nullptr);
  else HostRendererOutputSize(&w, nullptr);
  // A back buffer known black is not read: memory nothing was drawn on may
  // not even be there yet, and reading it would make the system zero it.
  if (*static_cast<const bool*>(black)) {
    for (i32 y = 0; y < rows; ++y)
      memset(reinterpret_cast<u8*>(pixels) + size_t(y) * size_t(pitchBytes), 0, size_t(w) * 4);
    return true;
  }
  const SDL_Rect area{0, top, w, rows};
  return ReadTargetRaw(&area, pixels, pitchBytes);
}

// Writes the frame about to be shown. The back buffer holds exactly what
// the window is given, so it is read when it covers the window: it is in
// the renderer's own layout, and the window of a software renderer is not.
void CaptureFrame(SDL_Texture* back) {
  i32 w = 0, h = 0;
  if (!HostRendererOutputSize(&w, &h) || w <= 0 || h <= 0) return;
  SDL_Texture* target = SDL_GetRenderTarget(R.renderer);
  const bool fromBack = back && R.back->width == w && R.back->height == h;
  SDL_SetRenderTarget(R.renderer, fromBack ? back : nullptr);
  bool black = (fromBack || R.canvas) && BackBlack.load();
  HostCaptureWriteRows(R.frames, w, h, ReadCaptureRows, &black);
  SDL_SetRenderTarget(R.renderer, target);
}

}  // namespace

int HostReadTargetPixels(const Rect* rect, u32* pixels, i32 pitchBytes) {
  if (!R.renderer || !pixels) return 0;
  SDL_Rect area;
  if (rect) area = SDL_Rect{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
  if (!ReadTargetRaw(rect ? &area : nullptr, pixels, pitchBytes)) return 0;
  // The fourth byte means nothing in a picture on screen: keep it 0, as the
  // display's own 32-bit pixels have it.
  i32 w = 0, h = 0;
  if (rect) {
    w = area.w;
    h = area.h;
  } else if (!SDL_GetRenderTarget(R.renderer)) {
    HostRendererOutputSize(&w, &h);
  } else {
    SDL_QueryTexture(SDL_GetRenderTarget(R.renderer), nullptr, nullptr, &w, &h);
  }
  for (i32 y = 0; y < h; ++y) {
    u32* row = reinterpret_cast<u32*>(reinterpret_cast<u8*>(pixels) + size_t(y) * size_t(pitchBytes));
    for (i32 x = 0; x < w; ++x) row[x] &= 0x00FFFFFFu;
  }
  return 1;
}

namespace {
// Whether the back buffer's rows top..top+n-1 of area hold what the window
// shows there. Caller has the back buffer as the target.
bool RowsShown(const SDL_Surface* shown, const SDL_Rect& area, int top, int n) {
  const SDL_Rect band{area.x, top, area.w, n};
  const size_t rowBytes = size_t(area.w) * 4;
  R.rowBand.resize(size_t(area.w) * size_t(n));
  if (SDL_RenderReadPixels(R.renderer, &band, R.back->format, R.rowBand.data(), int(rowBytes)) != 0) return false;
  for (int y = 0; y < n; ++y) {
    const u8* seen = static_cast<const u8*>(shown->pixels) + size_t(top + y) * size_t(shown->pitch) + size_t(area.x) * 4;
    if (memcmp(seen, R.rowBand.data() + size_t(y) * size_t(area.w), rowBytes) != 0) return false;
  }
  return true;
}

// The part of area whose rows differ from what the window shows: a redraw
// that put the same pixels back (a blinking mark between its steps, a button
// drawn in the state it was in) sends nothing to the display, and rows left
// as they were above and below a change are not sent. The rows are compared
// in bands from each end, so a real change costs a band or two to find.
SDL_Rect ChangedRows(SDL_Texture* back, SDL_Rect area) {
  constexpr int kBand = 8;
  if (area.w <= 0 || area.h <= 0) return area;
  const SDL_Surface* shown = SDL_GetWindowSurface(R.window);
  if (!shown || !shown->pixels || !shown->format || shown->format->format != R.back->format ||
      shown->format->BytesPerPixel != 4 || area.x + area.w > shown->w || area.y + area.h > shown->h)
    return area;
  SDL_Texture* was = SDL_GetRenderTarget(R.renderer);
  if (was != back && SDL_SetRenderTarget(R.renderer, back) != 0) return area;
  while (area.h > 0) {
    const int n = std::min(kBand, area.h);
    if (!RowsShown(shown, area, area.y, n)) break;
    area.y += n;
    area.h -= n;
  }
  while (area.h > 0) {
    const int n = std::min(kBand, area.h);
    if (!RowsShown(shown, area, area.y + area.h - n, n)) break;
    area.h -= n;
  }
  if (was != back) SDL_SetRenderTarget(R.renderer, was);
  return area;
}
}  // namespace

int HostRendererPresent(int changed) {
  if (!R.renderer) return 0;
  ++R.frames;
  // A picture that did not change is neither copied nor shown again: a
  // waiting game costs next to nothing. Captures always take the full path.
  const bool needsPicture = WindowNeedsPicture.exchange(false);
  if (!changed && !HostCaptureWanted(R.frames) && !needsPicture) return 1;
  SDL_Texture* target = SDL_GetRenderTarget(R.renderer);
  SDL_SetRenderTarget(R.renderer, nullptr);
  SDL_Texture* back = BackTexture();
  // A window that keeps its picture takes only what was drawn since; any
  // other is given all of it.
  const bool part = back && R.windowKeepsPicture && !needsPicture;
  SDL_Rect area{0, 0, 0, 0};
  if (back) {
    const SDL_Rect all{0, 0, R.back->width, R.back->height};
    area = all;
    if (part && !SDL_IntersectRect(&R.backDrawn, &all, &area)) area = SDL_Rect{0, 0, 0, 0};
    if (part) area = ChangedRows(back, area);
    SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
    if (area.w > 0 && area.h > 0) SDL_RenderCopy(R.renderer, back, &area, &area);
  }
  R.backDrawn = SDL_Rect{0, 0, 0, 0};
  if (HostCaptureWanted(R.frames)) CaptureFrame(back);
  if (part) {
    // The software renderer's present shows the whole window again; only
    // the part that changed needs to reach the display.
    SDL_RenderFlush(R.renderer);
    if (area.w > 0 && area.h > 0) {
      SDL_UpdateWindowSurfaceRects(R.window, &area, 1);
      ++R.windowUpdates;
    }
  } else {
    SDL_RenderPresent(R.renderer);
    ++R.windowUpdates;
  }
  SDL_SetRenderTarget(R.renderer, target ? target : BackTexture());
  return 1;
}

u32 HostRendererFrameCount() { return R.frames; }
u32 HostRendererWindowUpdates() { return R.windowUpdates; }

int HostRendererTakeReset() {
  int kind = PendingReset.exchange(kHostResetNone);
  if (kind == kHostResetDevice)
    for (HostTexture* t : R.textures) DropTexture(t);
  return kind;
}

void HostRendererAllowCanvas(bool allowed) { CanvasAllowed = allowed; }

void HostRendererSimulateReset(int kind) {
  if (kind == kHostResetTargets || kind == kHostResetDevice) RaiseReset(kind);
}
