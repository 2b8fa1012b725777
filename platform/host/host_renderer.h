// The host renderer: the one place that draws with the graphics hardware. It
// stands where the 3-D device stood: textures, textured quads and triangles
// with per-vertex alpha, render targets, present with vertical sync, read-back
// of the drawn picture, and the "device lost" signal. Headless runs use the
// software renderer, whose pictures the tests compare.
#pragma once
#include "platform/host/host_surface.h"
#include "platform/host/kelt_types.h"

struct HostWindow;   // the window the renderer draws into
struct HostTexture;  // opaque; owned by the caller that created it

enum HostBlendMode { kHostBlendNone = 0, kHostBlendAlpha = 1, kHostBlendAdd = 2 };
enum HostResetKind { kHostResetNone = 0, kHostResetTargets = 1, kHostResetDevice = 2 };

// One corner of a drawn triangle. x, y are target pixels with pixel centres at
// whole numbers (the old device's convention; the renderer adds the half pixel
// its own convention needs); u, v are texels of the texture; alpha 0.0-1.0.
struct HostVertex {
  float x, y;
  float u, v;
  float alpha;
};

// What the device report shows about the renderer.
struct HostRendererInfo {
  char name[64];
  char videoDriver[32];  // the window system's driver ("x11", "wayland", "dummy")
  i32 maxTextureWidth;   // 0 when the renderer sets no limit
  i32 maxTextureHeight;
  u32 accelerated;
  u32 vsync;
  u32 targetTextures;
  i32 outputWidth;
  i32 outputHeight;
};

// Opens the renderer on the window; vsync waits for the vertical blank in
// each present. In headless mode (KELTIVANE_HEADLESS) the software renderer is
// used. Re-opening closes the previous one first (its textures become lost).
// A display without a GPU offers an accelerated renderer that is only a
// software rasteriser behind OpenGL; there SDL's software renderer stands in
// for it (see HostPreferSoftwareRenderer).
int HostRendererOpen(HostWindow* window, int vsync);  // 1/0
// Whether the software renderer replaces the accelerated one that was opened:
// glRenderer is the accelerated renderer's OpenGL renderer string (null when
// it has none) and it names a software rasteriser (llvmpipe, softpipe,
// swrast); driverSetting is SDL_RENDER_DRIVER from the environment (null when
// unset), and a renderer named there is always kept.
bool HostPreferSoftwareRenderer(const char* driverSetting, const char* glRenderer);
void HostRendererClose();
int HostRendererIsOpen();
int HostRendererGetInfo(HostRendererInfo* info);      // 1/0
int HostRendererOutputSize(i32* width, i32* height);  // the window's drawable size, 1/0
// Exclusive full screen: the window takes the display mode nearest to
// width x height; leaving it returns to the window's earlier form. 1/0.
int HostEnterExclusiveFullScreen(HostWindow* window, i32 width, i32 height);
void HostLeaveExclusiveFullScreen(HostWindow* window);

// Streaming ARGB8888 textures, or render targets when renderTarget is set.
// Filtering starts linear. A texture survives a close of the renderer only as
// a lost husk: upload or destroy it; HostTextureIsLost says which.
HostTexture* HostCreateTexture(i32 width, i32 height, int renderTarget);
void HostDestroyTexture(HostTexture* texture);
int HostTextureIsLost(const HostTexture* texture);
void HostTextureSize(const HostTexture* texture, i32* width, i32* height);
void HostSetTextureFilter(HostTexture* texture, int linear);
// Copies a surface (16, 24 or 32 bits) into the texture at (0, 0), or only
// its rectangle rect (null: all of it) to the same place; the rectangle must
// lie inside the texture, which may be smaller than the surface. Opaque surfaces get alpha 255; otherwise the fourth byte
// of 32-bit pixels is the alpha. 1/0.
int HostUploadSurface(HostTexture* texture, const HostSurface* surface, const Rect* rect, int opaque);
// Puts rect of the surface at the same place of the back buffer, as an
// opaque one-to-one quad of it would; the rectangle must lie inside both.
// The fourth byte of 32-bit pixels goes in as it stands: nothing shown from
// the back buffer reads it. 0 when there is no back buffer to put it in.
int HostUploadSurfaceToBack(const HostSurface* surface, const Rect* rect);
// Copies ARGB8888 pixels into a rectangle of the texture. 1/0.
int HostUploadArgb(HostTexture* texture, const Rect* rect, const u32* pixels, i32 pitchBytes);

// Draws into the texture (a render target) or, with null, the back buffer: a
// picture of the window's size at opening that keeps its content between
// presents, as the old device's back buffer did. 1/0.
int HostSetRenderTarget(HostTexture* target);
int HostClearTarget(u32 colorBgr);  // 0x00BBGGRR
// Triangles of a texture (null: untextured, white times alpha). indices may be
// null for a plain triangle list. 1/0.
int HostDrawTriangles(HostTexture* texture, const HostVertex* vertices, int vertexCount,
                      const int* indices, int indexCount, HostBlendMode blend);
// The whole alpha level (0-255) a vertex alpha of 0-1 is drawn with.
u8 HostVertexAlphaByte(float alpha);
// A quad of corners top-left, top-right, bottom-right, bottom-left in target
// pixels, showing the source rectangle of the texture at one alpha. 1/0.
int HostDrawTextureQuad(HostTexture* texture, const float cornersXY[8], const Rect* source,
                        float alpha, HostBlendMode blend);
// Copies the texture's top-left width x height texels 1:1 to (x, y) of the
// target, unblended. 1/0.
int HostCopyTexture(HostTexture* texture, i32 x, i32 y, i32 width, i32 height);
// Reads a rectangle (null: all) of the current target as XRGB8888 pixels. 1/0.
int HostReadTargetPixels(const Rect* rect, u32* pixels, i32 pitchBytes);

// Copies the back buffer to the window and shows it; frame capture (see
// host_capture.h) writes what the window shows. With changed 0 the back
// buffer holds the picture of the last present: the frame is counted (and
// captured) but the window is shown again only when it needs its picture
// (shown, exposed, resized, a device reset). 1/0.
int HostRendererPresent(int changed);
// Presents counted so far (the first present is frame 1).
u32 HostRendererFrameCount();
// Times a present gave the window pixels (a present whose pixels the window
// already shows gives it none).
u32 HostRendererWindowUpdates();

// Test aid: a headless run draws on a picture of its own in place of the
// window (the default) or, with false, as on a display, through a back
// buffer texture copied to the window. Takes effect at the next open.
void HostRendererAllowCanvas(bool allowed);

// The lost-device signal: the renderer lost its render targets or its whole
// device (textures must be uploaded again). Taking it clears it.
int HostRendererTakeReset();
// Test aid: raises the signal as the system would; a device reset also marks
// every texture lost.
void HostRendererSimulateReset(int kind);
