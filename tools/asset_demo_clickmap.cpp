// The sample story's click map, drawn by code: "demo-clickmap OUTDIR" writes
// the picture "crossing.zel" (a well, a gate and a bridge above the message
// window, on a whole screen so that the story shows it as its background),
// its region mask "crossing.msk" (pixel value = region id) and the
// table "crossing.tbl" that ties region 1 to variable 20, region 2 to 21 and
// region 3 to 22 and lays the three out on the focus grid.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "script/vm/click_map_file.h"
#include "tools/asset_command.h"

namespace {

// The regions lie above the message window (the rows below are region 0);
// the picture and its mask fill the screen.
constexpr int kW = 1280, kH = 496, kPictureH = 720;

enum Region : u8 { kNone = 0, kWell = 1, kBridge = 2, kGate = 3 };

Region RegionAt(int x, int y) {
  if (std::hypot(x - 380.0, y - 250.0) < 110) return kWell;
  if (x >= 760 && x < 1080 && y >= 200 && y < 300) return kBridge;
  if (x >= 580 && x < 700 && y >= 90 && y < 250) return kGate;
  return kNone;
}

void Colour(int x, int y, u8* rgb) {
  const double t = std::min(double(y) / kH, 1.0);
  // Sky above the horizon, grass below it.
  if (y < 180) {
    rgb[0] = u8(150 + 60 * t), rgb[1] = u8(190 + 40 * t), rgb[2] = 240;
  } else {
    rgb[0] = u8(70 + 30 * t), rgb[1] = u8(120 + 40 * t), rgb[2] = u8(60 + 20 * t);
  }
  switch (RegionAt(x, y)) {
    case kWell: {
      const bool rim = std::hypot(x - 380.0, y - 250.0) > 80;
      rgb[0] = rim ? 150 : 40, rgb[1] = rim ? 150 : 50, rgb[2] = rim ? 160 : 90;
      break;
    }
    case kBridge: {
      const bool plank = (x / 20) % 2 == 0;
      rgb[0] = plank ? 150 : 130, rgb[1] = plank ? 100 : 86, rgb[2] = 50;
      break;
    }
    case kGate: {
      const bool bar = (x - 580) % 24 < 6 || y < 100;
      rgb[0] = bar ? 60 : rgb[0], rgb[1] = bar ? 60 : rgb[1], rgb[2] = bar ? 70 : rgb[2];
      break;
    }
    default: break;
  }
}

bool WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  return HostWriteFileAtomic(path, bytes.data(), bytes.size());
}

int DemoClickMap(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    fprintf(stderr, "usage: kelt-asset demo-clickmap OUTDIR\n");
    return 2;
  }
  if (!HostMakeDirs(args[0])) {
    fprintf(stderr, "demo-clickmap: cannot make %s: %s\n", args[0].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  std::vector<u8> rgb(size_t(kW) * kPictureH * 3), ids(size_t(kW) * kPictureH, kNone);
  for (int y = 0; y < kPictureH; ++y)
    for (int x = 0; x < kW; ++x) {
      Colour(x, y, &rgb[(size_t(y) * kW + x) * 3]);
      if (y < kH) ids[size_t(y) * kW + x] = RegionAt(x, y);
    }
  std::vector<u8> zel, msk;
  std::string error;
  if (!ZelBuild("ZELF", 24, {ZelWriteFrame{kW, kPictureH, 0, 0, 0, PlanesFromRgb(rgb.data(), kW, kPictureH), {}}}, &zel, &error) ||
      !ZelBuild("ZELF", 8, {ZelWriteFrame{kW, kPictureH, 0, 0, 0, ids, GreyPalette()}}, &msk, &error)) {
    fprintf(stderr, "demo-clickmap: %s\n", error.c_str());
    return 1;
  }
  ClickMapFile table{};
  std::snprintf(table.maskName, sizeof table.maskName, "crossing");
  table.regionVar[kWell - 1] = 20;
  table.regionVar[kBridge - 1] = 21;
  table.regionVar[kGate - 1] = 22;
  // One row of the focus grid, the places in their order on the picture.
  table.grid[8][4] = kWell;
  table.grid[8][8] = kGate;
  table.grid[8][12] = kBridge;
  const std::string dir = args[0];
  if (!WriteFile(dir + "/crossing.zel", zel) || !WriteFile(dir + "/crossing.msk", msk) ||
      !WriteFile(dir + "/crossing.tbl", BuildClickMapFile(table))) {
    fprintf(stderr, "demo-clickmap: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("demo-clickmap", "OUTDIR  the sample story's click map (crossing.zel, crossing.msk, crossing.tbl)",
                   DemoClickMap);
