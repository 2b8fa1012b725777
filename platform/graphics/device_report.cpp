/*
 * Builds a text report on the renderer in memory and then writes it out in one piece.
 * WriteDeviceInfo passes the host's renderer details, or null, to BuildDeviceReport, which appends
 * every row through Line. The file is opened in binary mode, so the CR LF line ends reach it
 * unchanged.
 */
#include "platform/graphics/device_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/files/arc_archive.h"

namespace {

void Line(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string* out, const char* format, ...) {
  // vsnprintf cuts a row at 511 characters and still terminates it, so an overlong name loses its
  // tail but keeps its line end.
  char buf[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  *out += buf;
  *out += "\r\n";
}

// The renderer's capability bits in the report's numbering.
constexpr u32 kCapsAccelerated = 0x1;
constexpr u32 kCapsTargetTextures = 0x2;
constexpr u32 kCapsVsync = 0x4;
constexpr u32 kRenderDepth32 = 0x100;  // 32-bit colour targets

}  // namespace

std::string BuildDeviceReport(const HostRendererInfo* info) {
  std::string out;
  if (info) {
    Line(&out, "DEVICEIDENTIFIER -------------------------------------------------------------");
    Line(&out, "Description      : %s", info->name);
    Line(&out, "Driver           : %s", info->videoDriver);
    Line(&out, "VendorId         : 0x%08x", 0u);
    Line(&out, "DeviceId         : 0x%08x", 0u);
    Line(&out, "SubSysId         : 0x%08x", 0u);
    Line(&out, "Revision         : %d", 0);
    Line(&out, "DeviceIdentifier : 0x%08x", 0u);
    Line(&out, "WHQLLevel        : %d", 0);
    // An accelerated renderer with vsync but no target textures gives 0x1 | 0x4, printed as
    // 0x00000005.
    const u32 caps = (info->accelerated ? kCapsAccelerated : 0) | (info->targetTextures ? kCapsTargetTextures : 0) |
                     (info->vsync ? kCapsVsync : 0);
    Line(&out, "D3DDEVICEDESC ----------------------------------------------------------------");
    Line(&out, "DevCaps          : 0x%08x", caps);
    Line(&out, "RenderBitDepth   : 0x%08x", kRenderDepth32);
    Line(&out, "ZBufferBitDepth  : 0x%08x", 0u);
    Line(&out, "AspectRatio      : %d", 0);
    Line(&out, "MaxAnisotropy    : %d", 0);
    Line(&out, "ExtentsAdjust    : %d", 0);
    Line(&out, "TextureOpCaps    : 0x%08x", 0u);
    Line(&out, "MinTextureSize   : %dx%d", 1, 1);
    Line(&out, "MaxTextureSize   : %dx%d", info->maxTextureWidth, info->maxTextureHeight);
    Line(&out, "deviceGUID       : %s", info->accelerated ? "HAL" : "RGB");
  }
  // This section stands outside the null check, so the report has text even without a renderer.
  Line(&out, "VRAM -------------------------------------------------------------------------");
  Line(&out, "Total           : %u", 0u);
  Line(&out, "Free            : %u", 0u);
  return out;
}

void WriteDeviceInfo() {
  HostRendererInfo info{};
  const bool have = HostRendererIsOpen() && HostRendererGetInfo(&info);
  const std::string text = BuildDeviceReport(have ? &info : nullptr);
  const std::string path = GetCurrentFolder() + "/info.txt";
  FILE* f = fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  if (f) {
    ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose is called before ok is tested, so the file is closed even after a short write. It
    // also flushes buffered bytes, so its failure counts as a failed write.
    ok = fclose(f) == 0 && ok;
  }
  if (!ok) fprintf(stderr, "keltivane: the device report info.txt cannot be written\n");
}
