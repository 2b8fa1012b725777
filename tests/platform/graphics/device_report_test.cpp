/*
 * Checks the text report on the graphics device, first as a string and then as a file on disk. The
 * string test fills in a renderer description by hand and compares the report byte for byte, so
 * spacing and CRLF line ends count. The file test runs on the display fixture, asks the live
 * renderer for its description and expects info.txt in the current folder to hold the same
 * builder's output. It then blocks that path and looks for a message on stderr.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "display_test_env.h"
#include "platform/files/arc_archive.h"
#include "platform/graphics/device_report.h"
#include "platform/host/host_renderer.h"

namespace {

// Ends the report with a renderer and is the whole report without one; both figures stay 0 in
// either case.
const char kVram[] =
    "VRAM -------------------------------------------------------------------------\r\n"
    "Total           : 0\r\n"
    "Free            : 0\r\n";

TEST(DeviceReportTest, ExactBytesWithAndWithoutARenderer) {
  EXPECT_EQ(BuildDeviceReport(nullptr), kVram);
  // The braces zero every field not set below, so accelerated starts at 0 and the first report
  // reads DevCaps 2 and RGB.
  HostRendererInfo info{};
  strcpy(info.name, "software");
  strcpy(info.videoDriver, "dummy");
  // Width and height differ so that a swapped pair would show, as 8192x16384.
  info.maxTextureWidth = 16384;
  info.maxTextureHeight = 8192;
  info.targetTextures = 1;
  const std::string expected = std::string(
                                   "DEVICEIDENTIFIER -------------------------------------------------------------\r\n"
                                   "Description      : software\r\n"
                                   "Driver           : dummy\r\n"
                                   "VendorId         : 0x00000000\r\n"
                                   "DeviceId         : 0x00000000\r\n"
                                   "SubSysId         : 0x00000000\r\n"
                                   "Revision         : 0\r\n"
                                   "DeviceIdentifier : 0x00000000\r\n"
                                   "WHQLLevel        : 0\r\n"
                                   "D3DDEVICEDESC ----------------------------------------------------------------\r\n"
                                   "DevCaps          : 0x00000002\r\n"
                                   "RenderBitDepth   : 0x00000100\r\n"
                                   "ZBufferBitDepth  : 0x00000000\r\n"
                                   "AspectRatio      : 0\r\n"
                                   "MaxAnisotropy    : 0\r\n"
                                   "ExtentsAdjust    : 0\r\n"
                                   "TextureOpCaps    : 0x00000000\r\n"
                                   "MinTextureSize   : 1x1\r\n"
                                   "MaxTextureSize   : 16384x8192\r\n"
                                   "deviceGUID       : RGB\r\n") +
                               kVram;
  EXPECT_EQ(BuildDeviceReport(&info), expected);
  // Acceleration adds the lowest bit to DevCaps, 2 becoming 3, and turns the deviceGUID line from
  // RGB to HAL.
  info.accelerated = 1;
  EXPECT_NE(BuildDeviceReport(&info).find("DevCaps          : 0x00000003\r\n"), std::string::npos);
  EXPECT_NE(BuildDeviceReport(&info).find("deviceGUID       : HAL\r\n"), std::string::npos);
}

class DeviceReportFileTest : public DisplayTest {};

TEST_F(DeviceReportFileTest, WrittenIntoTheCurrentFolderOverwritingOrSaysItCannot) {
  char dir[] = "/tmp/kelt_report_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string old = GetCurrentFolder();
  SetCurrentFolder(dir);
  const std::string path = std::string(dir) + "/info.txt";
  // If the file were not truncated, leftover x characters would follow the new report and break
  // the comparison below.
  WriteTextFile(path, std::string(5000, 'x'));  // a longer report of an earlier run
  WriteDeviceInfo();
  HostRendererInfo info{};
  ASSERT_EQ(HostRendererGetInfo(&info), 1);
  EXPECT_EQ(ReadTextFile(path), BuildDeviceReport(&info));

  // A folder where the file should be: nothing is written, and it says so.
  remove(path.c_str());
  // A directory cannot be opened for writing whatever the user's rights, so this fails even for
  // root.
  mkdir(path.c_str(), 0700);
  testing::internal::CaptureStderr();
  WriteDeviceInfo();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("info.txt"), std::string::npos);
  // rmdir removes only empty directories, so the inner one goes first.
  rmdir(path.c_str());
  SetCurrentFolder(old.c_str());
  rmdir(dir);
}

}  // namespace
