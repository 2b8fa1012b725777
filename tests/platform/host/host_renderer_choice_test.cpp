// Which renderer draws the game on a display: the accelerated one SDL opens,
// unless it is OpenGL on a software rasteriser, where the software renderer
// stands in; a renderer named in SDL_RENDER_DRIVER is always kept.
#include <gtest/gtest.h>

#include "platform/host/host_renderer.h"

namespace {

struct ChoiceCase {
  const char* driverSetting;  // SDL_RENDER_DRIVER, null when unset
  const char* glRenderer;     // the accelerated renderer's GL_RENDERER, null when not OpenGL
  bool software;
};

const ChoiceCase kChoices[] = {
    // Mesa's software rasterisers, as their renderer strings read.
    {nullptr, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {nullptr, "softpipe", true},
    {nullptr, "Software Rasterizer", true},
    {nullptr, "swrast", true},
    {nullptr, "zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
    {nullptr, "LLVMPIPE", true},
    {"", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
    // Real GPUs, one of them naming LLVM as its shader compiler.
    {nullptr, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
    {nullptr, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {nullptr, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
    // Not OpenGL at all, or nothing known.
    {nullptr, nullptr, false},
    {nullptr, "", false},
    // The environment's choice wins either way.
    {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
    {"opengles2", "softpipe", false},
    {"software", "AMD Radeon RX 6600", false},
};

TEST(HostRendererChoice, SoftwareRasterisersGiveWayToTheSoftwareRenderer) {
  for (const ChoiceCase& c : kChoices) {
    EXPECT_EQ(HostPreferSoftwareRenderer(c.driverSetting, c.glRenderer), c.software)
        << "SDL_RENDER_DRIVER=" << (c.driverSetting ? c.driverSetting : "(unset)")
        << " GL_RENDERER=" << (c.glRenderer ? c.glRenderer : "(none)");
  }
}

}  // namespace
