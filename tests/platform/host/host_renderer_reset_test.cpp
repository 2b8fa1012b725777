// The renderer's lost-device signal from the system's own reset events (the
// host's SDL side, which the display tests reach only through the test hook),
// and what the window itself is given at each present.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/graphics/display_device.h"
#include "platform/host/host_renderer.h"
#include "platform/host/host_sdl_internal.h"
#include "platform/host/host_surface.h"
#include "support/display_fixture.h"
#include "support/temp_xdg.h"

namespace {

TEST(HostRendererReset, ResetEventsAreSeen) {
  TempXdgHome home;
  HostWindow* window = CreateTestWindow(320, 200);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(InitDisplayWindowed(window, 0), 1);
  SDL_Event e{};
  e.type = SDL_RENDER_TARGETS_RESET;
  SDL_PushEvent(&e);
  EXPECT_EQ(HostRendererTakeReset(), kHostResetTargets);
  EXPECT_EQ(HostRendererTakeReset(), kHostResetNone);
  e.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&e);
  EXPECT_EQ(PresentFrame(window), 0);
  EXPECT_EQ(RestoreLostSurfaces(), 1);
  EXPECT_EQ(PresentFrame(window), 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ReleaseDisplay();
  DestroyTestWindow(window);
}

}  // namespace

namespace {

// On a display the software renderer draws into the window's own picture,
// which keeps what it was given: each present gives it only what was drawn on
// the back buffer since the last one, so whatever reached the back buffer
// must have reached the window too. Rows that hold what the window shows
// already are not sent again.
TEST(HostRendererWindow, TheWindowEndsAsTheBackBufferAfterEveryPresent) {
  TempXdgHome home;
  HostRendererAllowCanvas(false);
  constexpr int kW = 320, kH = 200;
  HostWindow* window = CreateTestWindow(kW, kH);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(HostRendererOpen(window, 0), 1);
  HostSurface* s = HostCreateSurface(kW, kH, 32);
  ASSERT_NE(s, nullptr);
  auto paint = [&](u32 seed) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        reinterpret_cast<u32*>(s->pixels + y * s->pitch)[x] = (u32(x * 31 + y * 17) + seed) * 2654435761u;
    HostMarkSurfaceWritten(s, Rect{0, 0, kW, kH});
  };
  // sends: whether the window is given pixels at all; a redraw of what it
  // shows already gives it none.
  struct Step {
    const char* name;
    std::function<void()> draw;
    bool sends = true;
  };
  HostTexture* small = HostCreateTexture(40, 30, 0);
  ASSERT_NE(small, nullptr);
  const Step steps[] = {
      {"a whole upload", [&] {
         paint(1);
         const Rect all{0, 0, kW, kH};
         HostUploadSurfaceToBack(s, &all);
       }},
      {"a small upload", [&] {
         paint(2);
         const Rect r{30, 40, 90, 70};
         HostUploadSurfaceToBack(s, &r);
       }},
      {"two uploads far apart", [&] {
         paint(3);
         const Rect a{0, 0, 10, 10}, b{300, 180, 320, 200};
         HostUploadSurfaceToBack(s, &a);
         HostUploadSurfaceToBack(s, &b);
       }},
      {"nothing drawn", [] {}, false},
      {"another whole upload", [&] {
         paint(5);
         const Rect all{0, 0, kW, kH};
         HostUploadSurfaceToBack(s, &all);
       }},
      {"the same picture put again", [&] {
         const Rect all{0, 0, kW, kH};
         HostUploadSurfaceToBack(s, &all);
       }, false},
      {"one row changed in a whole upload", [&] {
         reinterpret_cast<u32*>(s->pixels + 123 * s->pitch)[200] ^= 0x00FFFFFFu;
         const Rect all{0, 0, kW, kH};
         HostUploadSurfaceToBack(s, &all);
       }},
      {"the first and last rows changed", [&] {
         reinterpret_cast<u32*>(s->pixels)[0] ^= 0x00010101u;
         reinterpret_cast<u32*>(s->pixels + (kH - 1) * s->pitch)[kW - 1] ^= 0x00010101u;
         const Rect all{0, 0, kW, kH};
         HostUploadSurfaceToBack(s, &all);
       }},
      {"a clear", [] { HostClearTarget(0x00336699); }},
      {"a texture copied", [&] {
         paint(4);
         const Rect r{0, 0, 40, 30};
         HostUploadSurface(small, s, &r, 1);
         HostCopyTexture(small, 200, 100, 40, 30);
       }},
      {"triangles", [] {
         const HostVertex v[3] = {{10, 10, 0, 0, 0.5f}, {150, 20, 0, 0, 0.5f}, {60, 190, 0, 0, 0.5f}};
         HostDrawTriangles(nullptr, v, 3, nullptr, 0, kHostBlendAlpha);
       }},
      {"the window shown again", [] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_EXPOSED;
         SDL_PushEvent(&e);
       }},
  };
  SDL_Surface* shown = SDL_GetWindowSurface(HostSdlWindow(window));
  ASSERT_NE(shown, nullptr);
  std::vector<u32> back(size_t(kW) * kH), seen(size_t(kW) * kH);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(HostSetRenderTarget(nullptr), 1);
    step.draw();
    const u32 updates = HostRendererWindowUpdates();
    ASSERT_EQ(HostRendererPresent(1), 1);
    EXPECT_EQ(HostRendererWindowUpdates() - updates, step.sends ? 1u : 0u);
    ASSERT_EQ(HostSetRenderTarget(nullptr), 1);
    ASSERT_EQ(HostReadTargetPixels(nullptr, back.data(), kW * 4), 1);
    ASSERT_EQ(SDL_ConvertPixels(kW, kH, shown->format->format, shown->pixels, shown->pitch, SDL_PIXELFORMAT_RGB888,
                                seen.data(), kW * 4),
              0);
    for (u32& p : seen) p &= 0x00FFFFFFu;
    EXPECT_TRUE(seen == back);
  }
  HostDestroyTexture(small);
  HostDestroySurface(s);
  HostRendererClose();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  DestroyTestWindow(window);
  HostRendererAllowCanvas(true);
}

}  // namespace
