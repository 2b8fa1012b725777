#include "script/stage/plane_anim.h"

#include <gtest/gtest.h>

#include <cstring>

#include "script/stage/stage_planes.h"

namespace {

class PlaneAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStagePlanes();
    memset(PlaneAnims, 0, sizeof PlaneAnims);
    memset(PlaneAnimLoadedFrames, 0, sizeof PlaneAnimLoadedFrames);
  }
  void TearDown() override { SetUp(); }
  // Sequence 0 of plane p: entries of (frame, ms, fade), then the end marker.
  static void Sequence(int p, bool loop, std::initializer_list<std::array<u32, 3>> entries) {
    PlaneAnimBlock& b = PlaneAnims[p];
    AnimSequence& s = b.sequences[0];
    s.loop = loop;
    int i = 0;
    for (const auto& e : entries) {
      s.frame[i] = e[0];
      s.durationMs[i] = e[1];
      s.fadePercent[i] = e[2];
      ++i;
    }
    s.frame[i] = kAnimEndMarker;
    b.states[0] = AnimSequenceState{u32(i), 0, 1.0, 0, 1, 0, 0, 0, 1000};
    StagePlanes[p].present = 1;
    StagePlanes[p].animated = 1;
    PlaneAnimLoadedFrames[p] = 4;
  }
};

// A looping sequence of 500 ms ticked 2 s late advances one entry a tick
// until it has caught up, then wraps and starts again.
TEST_F(PlaneAnim, CatchUpIsOneEntryATickThenWraps) {
  Sequence(1, true, {{1, 100, 0}, {2, 100, 0}, {3, 100, 0}, {1, 200, 0}});
  const u32 late = 1000 + 2000;
  u32 seen[4];
  for (u32& s : seen) {
    EXPECT_NE(TickPlaneAnimations(0, late), 0u);
    s = PlaneAnims[1].states[0].currentFrame;
  }
  EXPECT_EQ(seen[0], 1u);
  EXPECT_EQ(seen[1], 2u);
  EXPECT_EQ(seen[2], 3u);
  EXPECT_EQ(seen[3], 0u) << "wrapped";
  EXPECT_EQ(PlaneAnims[1].states[0].restarted, 1u);
  EXPECT_EQ(PlaneAnims[1].states[0].startTime, late);
  EXPECT_EQ(TickPlaneAnimations(0, late), 0u) << "nothing changes at the new start";
}

// A start still ahead of the clock (a load starts sequences again as its
// transition ends) is no time yet: through the wait nothing races on and a
// sequence played once does not end; then it plays from its first entry.
TEST_F(PlaneAnim, AStartAheadOfTheClockIsNoTimeYet) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    Sequence(1, loop, {{1, 100, 0}, {2, 100, 0}, {3, 100, 0}});
    const AnimSequenceState& st = PlaneAnims[1].states[0];
    PlaneAnims[1].states[0].startTime = 1500;
    for (u32 now = 1000; now < 1500; now += 15) TickPlaneAnimations(0, now);
    EXPECT_EQ(st.currentFrame, 0u);
    EXPECT_EQ(st.active, 1u);
    EXPECT_EQ(st.heldAtEnd, 0u);
    TickPlaneAnimations(0, 1500 + 150);
    EXPECT_EQ(st.currentFrame, 1u);
  }
}

// An entry of 100 ms with fade 50 crossfades over its first 50 ms; only
// plane 0 reports the crossfade and draws it.
TEST_F(PlaneAnim, CrossfadeOverThePartOfTheEntry) {
  Sequence(0, false, {{1, 100, 0}, {2, 100, 50}});
  double fade = 0;
  EXPECT_EQ(GetAnimFrameAt(0, 0, 125, &fade), 1);
  EXPECT_DOUBLE_EQ(fade, 0.5);
  EXPECT_EQ(GetAnimFrameAt(0, 0, 175, &fade), 1);
  EXPECT_DOUBLE_EQ(fade, 1.0);
  EXPECT_EQ(TickPlaneAnimations(0, 1000 + 110), 1u);
  PlaneAnimFrameDraw d[4];
  ASSERT_EQ(GetPlaneAnimFrames(0, 0, d, 4), 1);
  EXPECT_EQ(d[0].frame, 2);
  EXPECT_NEAR(d[0].fade, 0.2f, 1e-6);
  EXPECT_EQ(TickPlaneAnimations(0, 1000 + 120), 1u) << "plane 0 is drawn again while it fades";
}

// Stops, ends and the edges of the frame list.
TEST_F(PlaneAnim, EndsHoldsAndEdges) {
  // A stop request lets a looping sequence play to its end and keep its last frame.
  Sequence(2, true, {{1, 100, 0}, {3, 100, 0}});
  PlaneAnims[2].states[0].stopRequested = 1;
  PlaneAnims[2].states[0].running = 1;
  EXPECT_TRUE(IsPlaneAnimationRunning());
  TickPlaneAnimations(0, 1150);
  TickPlaneAnimations(0, 1300);
  const AnimSequenceState& st = PlaneAnims[2].states[0];
  EXPECT_EQ(st.heldAtEnd, 1u);
  EXPECT_EQ(st.active, 0u);
  EXPECT_FALSE(IsPlaneAnimationRunning());
  PlaneAnimFrameDraw d[4];
  ASSERT_EQ(GetPlaneAnimFrames(2, 0, d, 4), 1);
  EXPECT_EQ(d[0].frame, 3);
  // A frame at or beyond the frames loaded, and frame 0, show nothing.
  PlaneAnims[2].sequences[0].frame[1] = 4;
  EXPECT_EQ(GetPlaneAnimFrames(2, 0, d, 4), 0);
  PlaneAnims[2].sequences[0].frame[1] = 0;
  EXPECT_EQ(GetPlaneAnimFrames(2, 0, d, 4), 0);
  // A sequence whose first entry ends it has no frames and ends at once.
  Sequence(3, false, {});
  EXPECT_EQ(GetAnimFrameAt(0, 3, 0, nullptr), -1);
  EXPECT_EQ(TickPlaneAnimations(3, 1001), 8u);
  EXPECT_EQ(PlaneAnims[3].states[0].heldAtEnd, 1u);
  // A redraw request reports everything once.
  PlaneAnims[4].redraw = 1;
  EXPECT_EQ(TickPlaneAnimations(4, 1001), 7u);
  EXPECT_EQ(TickPlaneAnimations(4, 1001), 0u);
  // Out-of-range sequence or plane: no entry.
  EXPECT_EQ(GetAnimFrameAt(100, 2, 0, nullptr), -1);
  EXPECT_EQ(GetAnimFrameAt(0, 7, 0, nullptr), -1);
}

// The file form round-trips; a short file leaves nothing of the previous
// animation and a list without an end marker has 100 entries.
TEST_F(PlaneAnim, FileFormRoundTripsAndShortFilesAreEmpty) {
  static PlaneAnimBlock in, out;
  memset(&in, 0, sizeof in);
  strcpy(in.name, "lantern");
  for (AnimSequence& s : in.sequences) std::fill(std::begin(s.frame), std::end(s.frame), kAnimEndMarker);
  for (int e = 0; e < kAnimEntries; ++e) in.sequences[0].frame[e] = u32(e % 3), in.sequences[0].durationMs[e] = 10;
  in.sequences[5].loop = 1;
  in.sequences[5].frame[0] = 2;
  in.sequences[5].durationMs[0] = 40;
  in.sequences[5].fadePercent[0] = 25;
  const std::vector<u8> bytes = EncodeAnm(in);
  ASSERT_EQ(bytes.size(), kAnmFileBytes);
  ASSERT_EQ(DecodeAnm(bytes.data(), bytes.size(), &out), 1);
  EXPECT_STREQ(out.name, "lantern");
  EXPECT_EQ(out.states[0].frameCount, 100u);
  EXPECT_EQ(out.states[5].frameCount, 1u);
  EXPECT_EQ(out.states[6].frameCount, 0u);
  EXPECT_EQ(memcmp(&out.sequences, &in.sequences, sizeof in.sequences), 0);
  // Cut in the middle of sequence 0: the rest is empty, not left over.
  ASSERT_EQ(DecodeAnm(bytes.data(), 13 + 4 + 12 * 3, &out), 1);
  EXPECT_EQ(out.states[0].frameCount, 3u);
  EXPECT_EQ(out.states[5].frameCount, 0u);
  EXPECT_EQ(out.sequences[5].loop, 0u);
  EXPECT_EQ(DecodeAnm(bytes.data(), 12, &out), 0);
}

}  // namespace

namespace {

// A voice's mouth: started again from now with any stop request dropped;
// a stop request lets it run to the end of its loop and hold there.
// Planes and sequences outside the stage are refused.
TEST_F(PlaneAnim, MouthStartsAgainAndStopsAtTheEndOfItsLoop) {
  Sequence(2, true, {{1, 100, 0}, {2, 100, 0}});
  PlaneAnims[2].states[0].stopRequested = 1;
  PlaneAnims[2].states[0].active = 0;
  ASSERT_EQ(RestartPlaneAnimSequence(2, 0, 5000), 1);
  const AnimSequenceState& st = PlaneAnims[2].states[0];
  EXPECT_EQ(st.active, 1u);
  EXPECT_EQ(st.stopRequested, 0u);
  EXPECT_EQ(st.startTime, 5000u);
  TickPlaneAnimations(0, 5150);
  EXPECT_EQ(st.currentFrame, 1u);
  RequestPlaneAnimSequenceStop(2, 0);
  TickPlaneAnimations(0, 5201);
  EXPECT_EQ(st.active, 0u) << "no wrap after a stop request";
  EXPECT_EQ(st.heldAtEnd, 1u);
  EXPECT_EQ(st.currentFrame, 1u);
  for (auto [plane, sequence] : {std::pair{-1, 0}, {7, 0}, {2, -1}, {2, 100}}) {
    EXPECT_EQ(RestartPlaneAnimSequence(plane, sequence, 0), 0) << plane << "/" << sequence;
    RequestPlaneAnimSequenceStop(plane, sequence);  // nothing to stop, nothing touched
  }
}

}  // namespace
