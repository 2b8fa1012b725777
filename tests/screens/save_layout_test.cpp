// The save body's layout, checked against a table written out independently
// of the code's own: a file made from this table with a marker at the start
// of each block must land each marker in its record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "message/backlog.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/files/lzss.h"
#include "platform/movie/movie_player.h"
#include "screens/save_blocks.h"
#include "screens/save_files.h"
#include "screens/save_format.h"
#include "state/system_ui_flags.h"
#include "script/stage/depth_picture.h"
#include "script/stage/crosshairs.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/transitions.h"
#include "script/stage/stage_waits.h"
#include "script/stage/weather.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

namespace {

void Put32(std::vector<u8>& f, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) f[at + i] = u8(v >> (8 * i));
}

// Where each block starts, as the file format lays it out.
struct MarkedBlock {
  u32 offset;
  u32 marker;             // written as a u32 at the block's start
  const void* record;     // where a load must put it (its first four bytes)
};

std::vector<MarkedBlock> MarkedBlocks() {
  std::vector<MarkedBlock> rows = {
      {25, 1, &ScriptCallStack.depth},  // one frame deep; its name is written below
      {253, 0x5a5a0001, &MessageWindowState.novelAtShow},
      {257, 999, &MessageState.SceneNumber},
      {15645 + 20 + 16, 0x5a5a0003, &ChoiceMenu.items[0].messageId},  // open stays 0: a closed menu
      {922497 + 12 + 4, 0x5a5a0016, &Backlog.entries[0].pageLines},  // the ring itself empty
      {2044813 + 28, 0x5a5a0017, &ClickMap.header},                  // no map loaded
      {22497, 0x5a5a0004, &PlaneToneModes[0]},
      {912697, 0x5a5a0005, &ViewState.on},
      {2046365, 0x5a5a0006, &FaceWindow.on},
      {2046397, 7, &ScreenEffectState.kind},
      {2047457, 0x5a5a0008, &PlaneScaleAnchor},
      {2047489, 0x5a5a0009, &PlaneScaleCentre.x},
      {2047513, 0x5a5a000a, &NovelPageState.novelWindowStyle},
      {2047545, 3, &MoviePlayMode},
      {2047606, 0x5a5a000c, &PlayTime.slotMs},
      {2047706, 2, &PlaneMotionState.easing},
      {2047730, 1, &PlaneTweenState.easing},
      {2047754, 0x5a5a000f, &PlaneExtras[0].on},
      {2049361, 0x5a5a0010, &SystemUiFlags.MenusDisabled},
      {2049365, 0x5a5a0011, &ScriptVariables[0]},  // variables 0 and 1
      {913129, 0x5a5a0012, &TransitionRuleMask.loaded},
      {922469, 0x5a5a0013, &TransitionPlaneHold.on},
      {2046289, 0x5a5a0014, &OverlayPicture.on},
      {2047461, 0x5a5a0015, &ScreenTintState.on},
      {22225, 0x5a5a0016, &BgmState.playing},
      {912869, 0x5a5a0017, &ScriptSeChannels[0].playing},
      {2047557, 0x5a5a0018, MovieName},
      {2047570, 0x5a5a0019, &DepthPicture.on},
      {2047610 + 16 * 2 + 8, 0x5a5a001a, &Crosshairs[2].x},
  };
  for (int p = 0; p < kPlaneCount; ++p) {
    rows.push_back({22521 + u32(p) * 127168, 0x5a5a0100u + u32(p), &StagePlanes[p].pictureChanged});
    rows.push_back({22521 + u32(p) * 127168 + 336, 0x5a5a0200u + u32(p), PlaneAnims[p].name});
  }
  return rows;
}

std::vector<u8> MarkedFile(bool withThumbnail) {
  std::vector<u8> body(2051433, 0);
  Put32(body, 0, 0x464C455A);  // a stamp that reads "ZELF"
  std::memcpy(&body[4], "MARKED", 7);
  Put32(body, 21, 12);
  std::memcpy(&body[25 + 4 + 8], "CALLER", 7);  // frame 0's name
  for (const MarkedBlock& m : MarkedBlocks()) Put32(body, m.offset, m.marker);
  std::memcpy(&body[2051365], "CHAPTER-MARK", 12);
  Put32(body, 2047549, 0x89abcdef);  // the movie position, an i64
  Put32(body, 2047553, 0x01234567);
  if (!withThumbnail) return body;
  std::vector<u8> pixels(kThumbnailPixelBytes, 0x40), file(32);
  LzssEncode(pixels.data(), pixels.size(), &file);
  std::memcpy(&file[0], "ZELF\x01\x00\x18\x00", 8);
  Put32(file, 8, 156);
  Put32(file, 12, 87);
  Put32(file, 28, u32(file.size() - 32));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The game state as a save body, put back when the test ends: the tests
// here read bodies of markers into it, which no later test of the program
// may find.
class KeepGameState {
 public:
  KeepGameState() : body_(kSaveBodyBytes) { WriteSaveBody(body_.data(), 0, 0); }
  ~KeepGameState() { ReadSaveBody(body_.data()); }

 private:
  std::vector<u8> body_;
};

TEST(SaveLayout, MarkersOfAFileLaidOutByHandLandInTheirRecords) {
  KeepGameState keep;
  for (bool thumbnail : {false, true}) {
    SCOPED_TRACE(thumbnail ? "with thumbnail" : "without thumbnail");
    std::vector<u8> file = MarkedFile(thumbnail);
    size_t at = 99;
    ASSERT_EQ(LocateSaveBody(file.data(), file.size(), &at), nullptr);
    ASSERT_EQ(at, thumbnail ? file.size() - 2051433 : 0u);
    const u8* body = file.data() + at;
    ASSERT_EQ(CheckSaveBody(body), nullptr);
    ReadSaveBody(body);
    for (const MarkedBlock& m : MarkedBlocks()) {
      u32 got;
      std::memcpy(&got, m.record, 4);
      EXPECT_EQ(got, m.marker) << "block at " << m.offset;
    }
    EXPECT_STREQ(ScriptCallStack.frame[0].name, "CALLER");
    EXPECT_STREQ(ChapterTitle, "CHAPTER-MARK");
    EXPECT_EQ(SaveBodyStamp(body), 0x464C455Au);
    EXPECT_STREQ(SaveBodyScriptName(body), "MARKED");
    EXPECT_EQ(SaveBodyScriptOffset(body), 12u);
    EXPECT_EQ(SaveBodyMoviePosition(body), i64(0x0123456789abcdefLL));
  }
}

}  // namespace

namespace {

// A running effect is saved with the time it has run up to the reference
// time (the pause's start while a screen holds the game clock), so that it
// does not jump on load.
TEST(SaveLayout, RunningEffectsKeepTheTimeTheyRanUpToTheReference) {
  KeepGameState keep;
  PlaneMotionState = PlaneEffectStateBlock{};
  PlaneTweenState = PlaneEffectStateBlock{};
  PlaneMotionState.on = 1;
  PlaneMotionState.startTime = 1000;
  PlaneTweenState.startTime = 1000;  // not running: nothing to keep
  std::vector<u8> file;
  BuildSaveFile(nullptr, 0, 1600, &file);
  EXPECT_EQ(SaveBodyEffectElapsed(file.data(), 0), 600u);
  EXPECT_EQ(SaveBodyEffectElapsed(file.data(), 1), 0u);
  // The clock may wrap between the start and the save.
  PlaneMotionState.startTime = 0xFFFFFF00u;
  BuildSaveFile(nullptr, 0, 0x100, &file);
  EXPECT_EQ(SaveBodyEffectElapsed(file.data(), 0), 0x200u);
}

// A save made while a screen holds the game clock keeps the start times of
// running things as they stood at the pause, so the time the screen was open
// does not count; a load then puts them on its own clock. Starts of things
// that do not run, and sun glare's phase counter, are not clock values.
TEST(SaveLayout, StartTimesLeaveOutTheTimeAScreenHeldTheClock) {
  ViewState = ViewStateBlock{};
  ViewState.tween1On = 1;
  ViewState.tween1StartTime = 1000;
  ViewState.tween2StartTime = 1000;
  OverlayPicture = OverlayPictureBlock{};
  OverlayPicture.on = 1;
  OverlayPicture.slide.moving = 1;
  OverlayPicture.slide.startTime = 1200;
  PlaneAnims[2].states[5].active = 1;
  PlaneAnims[2].states[5].startTime = 900;
  PlaneAnims[2].states[6].startTime = 900;
  WeatherState = WeatherStateBlock{};
  WeatherState.on = 1;
  WeatherState.kind = 9;
  for (u32& t : WeatherState.spawnTime) t = 1100;
  WeatherState.spawnTime[0] = 40;
  std::vector<u8> file;
  BuildSaveFile(nullptr, 5000, 3000, &file);  // paused at 3000, saved at 5000
  auto word = [&](const char* block, size_t at) {
    u32 v;
    std::memcpy(&v, file.data() + FindSaveBlock(block)->offset + at, 4);
    return v;
  };
  const size_t anim = offsetof(PlaneAnimBlock, states) + offsetof(AnimSequenceState, startTime);
  struct {
    const char* block;
    size_t at;
    u32 saved, loaded;  // loaded at 100 on a fresh clock
  } cases[] = {
      {"ViewState", offsetof(ViewStateBlock, tween1StartTime), 3000, 100u - 2000u},
      {"ViewState", offsetof(ViewStateBlock, tween2StartTime), 1000, 1000},
      {"OverlayPicture", offsetof(OverlayPictureBlock, slide) + offsetof(OverlaySlide, startTime), 3200, 100u - 1800u},
      {"PlaneAnim2", anim + 5 * sizeof(AnimSequenceState), 2900, 100u - 2100u},
      {"PlaneAnim2", anim + 6 * sizeof(AnimSequenceState), 900, 900},
      {"WeatherState", offsetof(WeatherStateBlock, spawnTime), 40, 40},
      {"WeatherState", offsetof(WeatherStateBlock, spawnTime) + 4, 3100, 100u - 1900u},
  };
  for (const auto& c : cases) EXPECT_EQ(word(c.block, c.at), c.saved) << c.block << " +" << c.at;
  MoveSavedStartTimes(file.data(), 100 - SaveBodyStamp(file.data()));
  for (const auto& c : cases) EXPECT_EQ(word(c.block, c.at), c.loaded) << c.block << " +" << c.at;

  ViewState = ViewStateBlock{};
  OverlayPicture = OverlayPictureBlock{};
  PlaneAnims[2].states[5] = PlaneAnims[2].states[6] = AnimSequenceState{};
  WeatherState = WeatherStateBlock{};
}

// A capture saved more than once reuses its compressed stream; every file
// still stores the stream of the very pixels it was given, also when they
// change in place or another picture was prepared ahead.
TEST(SaveLayout, EachSaveStoresTheStreamOfItsOwnThumbnail) {
  std::vector<u8> a(kThumbnailPixelBytes), b;
  for (size_t i = 0; i < a.size(); ++i) a[i] = u8(i % 156 + i / 468);
  b = a;
  b[kThumbnailPixelBytes / 2] ^= 0x55;
  auto stored = [](const std::vector<u8>& file) {
    return std::vector<u8>(file.begin() + kThumbnailHeadBytes, file.end() - kSaveBodyBytes);
  };
  auto streamOf = [](const std::vector<u8>& pixels) {
    std::vector<u8> s;
    LzssEncode(pixels.data(), pixels.size(), &s);
    return s;
  };
  std::vector<u8> file;
  for (const std::vector<u8>* pixels : {&a, &a, &b, &a}) {
    BuildSaveFile(pixels->data(), 0, 0, &file);
    EXPECT_TRUE(stored(file) == streamOf(*pixels));
  }
  a[0] ^= 0xFF;
  BuildSaveFile(a.data(), 0, 0, &file);
  EXPECT_TRUE(stored(file) == streamOf(a)) << "changed in place";
  PrepareSaveThumbnail(b.data());
  BuildSaveFile(a.data(), 0, 0, &file);
  EXPECT_TRUE(stored(file) == streamOf(a)) << "another picture prepared ahead";
}

}  // namespace
