// The renderer's lost-device signal from the system's own reset events (the
// host's SDL side, which the display tests reach only through the test hook).
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/graphics/display_device.h"
#include "platform/host/host_renderer.h"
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
