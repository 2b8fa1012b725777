#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/row_workers.h"
#include "platform/graphics/slot_table.h"
#include "platform/host/host_clock.h"
#include "script/stage/screen_turns.h"
#include "script/stage/screen_turns_rows.h"
#include "script/stage/transitions.h"
#include "support/test_slots.h"
#include "support/transition_pictures.h"

namespace {

constexpr int kOld = 9, kNew = 10;

// Plain pictures of w x h: an image kept in the test, and its surface.
struct Picture {
  int w, h;
  std::vector<u32> px;
  u32& At(int x, int y) { return px[size_t(y) * w + x]; }
  u32 At(int x, int y) const { return px[size_t(y) * w + x]; }
};

Picture Read(const HostSurface* s) {
  Picture p{s->width, s->height, std::vector<u32>(size_t(s->width) * s->height)};
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.At(x, y) = GetTestPixel(s, x, y);
  return p;
}

// Busy pictures: every pixel differs from its neighbours, and the unused
// top byte is set, so a copied pixel and a blended one can be told apart.
void Fill(HostSurface* s, u32 seed) {
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x)
      SetTestPixel(s, x, y, 0xA5000000u | ((u32(x) * 2654435761u ^ u32(y) * 40503u ^ seed) & 0xFFFFFF));
}

// The turn as the screen operations define it, one pixel at a time.
Picture Turned(const Picture& src, int angle, bool wrap) {
  const double rad = angle * 3.14159265358979323846 / 180.0;
  const int c = int(std::cos(rad) * 1024.0), s = int(std::sin(rad) * 1024.0);
  Picture out{src.w, src.h, std::vector<u32>(src.px.size())};
  const int cx = src.w / 2, cy = src.h / 2;
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      int sx = (((x - cx) * c - (y - cy) * s) >> 10) + cx;
      int sy = (((y - cy) * c + (x - cx) * s) >> 10) + cy;
      const bool inside = sx >= 0 && sy >= 0 && sx < src.w && sy < src.h;
      if (!inside && !wrap) continue;
      sx = ((sx % src.w) + src.w) % src.w;
      sy = ((sy % src.h) + src.h) % src.h;
      out.At(x, y) = src.At(sx, sy);
    }
  return out;
}

// b + (o - b) a / 256 per colour channel; the top byte is cleared.
Picture Blended(const Picture& b, const Picture& o, u32 a) {
  Picture out = b;
  for (size_t i = 0; i < out.px.size(); ++i) {
    u32 v = 0;
    for (int sh = 0; sh < 24; sh += 8)
      v |= ((((b.px[i] >> sh) & 0xFF) * (256 - a) + ((o.px[i] >> sh) & 0xFF) * a) >> 8) << sh;
    out.px[i] = v;
  }
  return out;
}

Picture WavedRows(const Picture& src, int amplitude, int phase) {
  Picture out = src;
  const double k = 4.0 * 3.14159265358979323846 / src.h;  // rounded once, as the waves do
  for (int y = 0; y < src.h; ++y) {
    int u = int(std::sin((phase + y) * k) * amplitude) % src.w;
    const int a = std::max(0, u), b = std::min(src.w, src.w + u);
    for (int x = 0; x < src.w; ++x) out.At(x, y) = src.At(a + int((i64(x) * ((i64(b - a) << 16) / src.w)) >> 16), y);
  }
  return out;
}

Picture WavedColumns(const Picture& src, int amplitude, int phase) {
  Picture out = src;
  const double k = 4.0 * 3.14159265358979323846 / src.w;
  for (int x = 0; x < src.w; ++x) {
    int u = int(std::sin((phase + x) * k) * amplitude) % src.h;
    const int a = std::max(0, u), b = std::min(src.h, src.h + u);
    for (int y = 0; y < src.h; ++y) out.At(x, y) = src.At(x, a + int((i64(y) * ((i64(b - a) << 16) / src.h)) >> 16));
  }
  return out;
}

void ExpectSame(const Picture& got, const Picture& want, const char* what) {
  ASSERT_EQ(got.px.size(), want.px.size()) << what;
  size_t bad = 0, first = 0;
  for (size_t i = 0; i < got.px.size(); ++i)
    if (got.px[i] != want.px[i] && !bad++) first = i;
  EXPECT_EQ(bad, 0u) << what << ": first at (" << first % got.w << ", " << first / got.w << ") got " << std::hex
                     << got.px[first] << " want " << want.px[first];
}

// The vector turns, four and eight pixels at a time, give the plain turn's
// pixels on every row, for any angle, with and without wrapping, for runs
// that start and end anywhere, copied or blended over a row. The small
// picture makes rows that wrap through many copies of it.
TEST(ScreenTurns, VectorRowsMatchThePlainRows) {
  TestSlots slots(32);
  const u32 keep = 0x00FFFFFF;
  for (auto [pw, ph] : {std::pair{331, 203}, {37, 23}}) {  // odd sizes: partial groups and centres
    HostSurface* pic = slots.Make(kNew, pw, ph);
    Fill(pic, 7);
    SlotPixels src{};
    ASSERT_TRUE(LockSlotPixels(kNew, &src));
    ASSERT_TRUE(TurnRowsUseVector(src));
    const size_t bytes = size_t(src.width) * 4 + 64;
    std::vector<u8> base(bytes), vec(bytes), plain(bytes), mixed(bytes);
    for (size_t i = 0; i < bytes; ++i) base[i] = u8(i * 131 + 7);
    for (bool wide : {false, true}) {
      SetTurnRowsWide(wide);
      if (wide && !TurnRowsWide()) continue;  // the processor has no wider unit
      for (int angle : {0, 1, 15, 45, 90, 179, 180, 270, 345, 352, 359, -30, 721})
        for (bool wrap : {false, true}) {
          const ScreenTurn t = MakeScreenTurn(angle, src.width, src.height, wrap);
          for (int y = 0; y < src.height; y += 3)
            for (auto [x0, x1] : {std::pair{0, src.width}, {3, std::min(70, src.width)}, {11, 14},
                                  {src.width - 5, src.width}}) {
              SCOPED_TRACE(testing::Message() << "size " << pw << "x" << ph << " wide " << wide << " angle " << angle
                                              << " wrap " << wrap << " row " << y << " run " << x0 << "-" << x1);
              const size_t n = size_t(x1 - x0);
              TurnRow32Sse2(t, src, y, x0, x1, vec.data());
              TurnRowPlain(t, src, y, x0, x1, plain.data());
              ASSERT_EQ(memcmp(vec.data(), plain.data(), n * 4), 0);
              // The blend over a row, against the plain turn blended pixel by
              // pixel, below and above half weight.
              for (u32 alpha : {17u, 200u}) {
                mixed = base;
                TurnBlendRow32Sse2(t, src, y, x0, x1, mixed.data(), alpha, keep);
                for (size_t i = 0; i < n; ++i) {
                  u32 b, o, got;
                  memcpy(&b, base.data() + i * 4, 4);
                  memcpy(&o, plain.data() + i * 4, 4);
                  memcpy(&got, mixed.data() + i * 4, 4);
                  const Picture one{1, 1, {b}}, over{1, 1, {o}};
                  ASSERT_EQ(got, Blended(one, over, alpha).px[0]) << "alpha " << alpha << " pixel " << i;
                }
              }
            }
        }
    }
  }
  SetTurnRowsWide(true);
}

// Four rows of a turn at once give the plain turn's rows: quarter turns
// either way and their multiples, wrapping or black outside, on pictures of
// odd and even sizes (the wrap falls inside the four-pixel blocks or between
// them), on pieces of rows that start and end anywhere; and any other turn.
TEST(ScreenTurns, FourRowsAtOnceMatchThePlainRows) {
  TestSlots slots(32);
  for (auto [pw, ph] : {std::pair{331, 203}, {40, 24}, {37, 23}}) {
    HostSurface* pic = slots.Make(kNew, pw, ph);
    Fill(pic, 5);
    SlotPixels src{};
    ASSERT_TRUE(LockSlotPixels(kNew, &src));
    const size_t bytes = size_t(src.width) * 4;
    std::vector<u8> four(bytes * 4), plain(bytes);
    for (int angle : {90, 270, -90, 450, 630, 45, 180})
      for (bool wrap : {false, true}) {
        const ScreenTurn t = MakeScreenTurn(angle, src.width, src.height, wrap);
        EXPECT_EQ(IsQuarterTurn(t), angle % 180 != 0 && angle % 90 == 0) << angle;
        for (int y = 0; y + 4 <= src.height; y += 3)
          for (auto [x0, x1] : {std::pair{0, src.width}, {3, std::min(70, src.width)}, {src.width - 6, src.width}}) {
            SCOPED_TRACE(testing::Message() << "size " << pw << "x" << ph << " angle " << angle << " wrap " << wrap
                                            << " rows " << y << " run " << x0 << "-" << x1);
            std::fill(four.begin(), four.end(), u8(0xEE));
            u8* const out[4] = {&four[0], &four[bytes], &four[2 * bytes], &four[3 * bytes]};
            TurnFourRows(t, src, y, x0, x1, out);
            for (int i = 0; i < 4; ++i) {
              TurnRowPlain(t, src, y + i, x0, x1, plain.data());
              ASSERT_EQ(memcmp(out[i] + size_t(x0) * 4, plain.data(), size_t(x1 - x0) * 4), 0) << "row " << i;
              // Nothing written outside the piece.
              for (int x = 0; x < x0; ++x) ASSERT_EQ(out[i][size_t(x) * 4], 0xEE);
            }
          }
      }
  }
}

// The turning blur blended in one pass over the screen, the turns taken
// eight at a time, draws what turning and blending one turn after another
// draws, pixel for pixel, and leaves the last turn in the work picture: on
// rows that end in a short group, below and above half weight, with more
// than eight turns, with turns too steep for the straight reads, on
// pictures too small for them, and where a turn reaches too far outside the
// picture for the one pass (it then goes turn by turn).
TEST(ScreenTurns, TheBlurInOnePassDrawsWhatTheTurnsOneByOneDraw) {
  struct Case {
    int w, h;
    std::vector<int> angles;
    u32 alpha;
  };
  const Case cases[] = {
      {1284, 37, {345, 346, 347, 348, 349, 350, 351, 352}, 17},
      {100, 37, {3, -2, 10, 0}, 200},
      {64, 64, {350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360, 361}, 17},
      {300, 300, {45, 90, 135, 180, 20}, 60},
      {3, 2, {5, 355}, 128},
      {41, 300, {30, 31}, 17},
  };
  constexpr int kDst = 11, kSrc = 12, kWork = 13;
  TestSlots slots(32);
  Display.ready = 1;
  for (const Case& c : cases) {
    Fill(slots.Make(kSrc, c.w, c.h), 5);
    const Picture src = Read(GetSlotSurface(kSrc));
    Fill(slots.Make(kDst, c.w, c.h), 6);
    Picture screen = Read(GetSlotSurface(kDst)), work;
    for (int angle : c.angles) {
      work = Turned(src, angle, true);
      screen = Blended(screen, work, c.alpha);
    }
    for (bool wide : {true, false}) {
      SetTurnRowsWide(wide);
      if (wide && !TurnRowsWide()) continue;  // the processor has no wider unit
      for (int workers : {1, 3}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " first angle " << c.angles[0] << " wide " << wide
                                        << " workers " << workers);
        SetRowWorkerCount(workers);
        Fill(slots.Make(kDst, c.w, c.h), 6);
        slots.Make(kWork, c.w, c.h);
        ASSERT_TRUE(TurnBlurScreen(kDst, kSrc, kWork, c.angles.data(), int(c.angles.size()), c.alpha));
        ExpectSame(Read(GetSlotSurface(kDst)), screen, "screen");
        ExpectSame(Read(GetSlotSurface(kWork)), work, "work");
      }
    }
  }
  // A pixel worked by hand: one turn by 0 degrees blended by 128 over black
  // halves the picture's own pixel (its unused top byte cleared).
  Fill(slots.Make(kSrc, 16, 8), 5);
  HostSurface* dst = slots.Make(kDst, 16, 8);
  slots.Make(kWork, 16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) SetTestPixel(dst, x, y, 0);
  SetTestPixel(GetSlotSurface(kSrc), 5, 3, 0xA5C86432u);
  const i32 none = 0;
  SetTurnRowsWide(true);
  ASSERT_TRUE(TurnBlurScreen(kDst, kSrc, kWork, &none, 1, 128));
  EXPECT_EQ(GetTestPixel(GetSlotSurface(kDst), 5, 3), 0x00643219u);
  SetTurnRowsWide(true);
  SetRowWorkerCount(0);
}

// The transitions that push, turn, blend and wave in one pass draw what the
// single operations draw one after another, in the screen and in the work
// pictures they leave behind, on the vector blend with the wide and the
// narrow turns and on the plain blend, alone or shared between workers.
TEST(ScreenTurns, OnePassTransitionsDrawWhatTheOperationsDraw) {
  struct Case {
    u32 kind;
    i32 step;
  };
  const Case cases[] = {{28, 360}, {29, 700}, {30, 640}, {31, 1}, {34, 0}, {34, 17}, {35, 31}, {35, 32}, {37, 500}, {32, 0},   {32, 9},   {33, 3},  {33, 14},
                        {36, 200}, {38, 0},   {38, 97},  {39, 300}, {40, 45}, {41, 180}, {41, 360},
                        {38, 90},  {39, 270}, {40, 90},  {41, 270}};
  TestSlots slots(32);
  // The transitions ask for their work pictures, which exist already.
  Display.ready = 1;
  const int w = 1280, h = 720;
  Fill(slots.Make(kOld, w, h), 1);
  Fill(slots.Make(kNew, w, h), 2);
  const Picture oldPic = Read(GetSlotSurface(kOld)), newPic = Read(GetSlotSurface(kNew));
  Fill(slots.Make(kSlotScreenImage, w, h), 3);
  Fill(slots.Make(kSlotMenuCapture, w, h), 4);
  const Picture before = Read(GetSlotSurface(kSlotScreenImage)), trail = Read(GetSlotSurface(kSlotMenuCapture));
  const u32 now = 100000;
  HostClockDrive(now);
  // The steps each kind draws on (the turning blur's own 15).
  auto count = [](u32 kind) -> u32 { return kind == 32 || kind == 33 ? 15 : GetTransitionStepCount(kind); };
  transition_pictures::MakeRuleMask(&TransitionRuleMaskBuffer);
  TransitionRuleMask.loaded = 1;
  for (const Case& c : cases) {
    // What the operations one after another leave: the screen, the work
    // picture and, for the pairs of turns, the second work picture.
    const i32 s = c.step;
    Picture screen, work, second;
    if (c.kind <= 31) {
      const bool vertical = c.kind <= 29, incoming = c.kind == 28 || c.kind == 30;
      const int off = incoming ? s : (vertical ? h : w) - s;
      const Picture &a = incoming ? newPic : oldPic, &b = incoming ? oldPic : newPic;
      screen = before;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          screen.At(x, y) = vertical ? (y < h - off ? b.At(x, y + off) : a.At(x, y - (h - off)))
                                     : (x < w - off ? b.At(x + off, y) : a.At(x - (w - off), y));
      const u32 progress = u32(double(s * 10 + 5) / double(count(c.kind) * 10) * 255);
      screen = Blended(Blended(screen, trail, 176), oldPic, 255 - std::min(255u, progress));
      work = screen;
    } else if (c.kind == 34 || c.kind == 35) {
      // The zoom: a scaled into the inset over b, faded toward b, then a
      // laid over that through the rule mask.
      const Picture &a = c.kind == 34 ? newPic : oldPic, &b = c.kind == 34 ? oldPic : newPic;
      const int k = c.kind == 34 ? 32 - s : s, dx = (w >> 6) * k, dy = h * k / 64;
      work = b;
      for (int y = dy; y < h - dy; ++y)
        for (int x = dx; x < w - dx; ++x)
          work.At(x, y) = a.At(int(i64(2 * (x - dx) + 1) * w / (2 * (w - 2 * dx))),
                               int(i64(2 * (y - dy) + 1) * h / (2 * (h - 2 * dy))));
      if (k) work = k == 32 ? b : Blended(work, b, u32(8 * k));
      screen = work;
      for (size_t i = 0; i < screen.px.size(); ++i) {
        const u8 m = TransitionRuleMaskBuffer.plane[i];
        const Picture one{1, 1, {work.px[i]}}, over{1, 1, {a.px[i]}};
        screen.px[i] = Blended(one, over, m ? m + 1u : 0u).px[0];
      }
    } else if (c.kind <= 33) {
      screen = before;
      for (i32 angle = c.kind == 32 ? s + 345 : 375 - s, i = 0; i < 8; ++i, angle += c.kind == 32 ? 1 : -1) {
        work = Turned(newPic, angle, true);
        screen = Blended(screen, work, 17);
        if (angle == 360) break;
      }
    } else if (c.kind == 36) {
      work = Blended(oldPic, newPic, u32(255.0 / 720 * s));
      screen = WavedRows(work, std::min(s, 720 - s), s);
    } else if (c.kind == 37) {
      work = Blended(oldPic, newPic, u32(255.0 / 1280 * s));
      screen = WavedColumns(work, std::min(s, 1280 - s), s);
    } else {
      const bool forward = c.kind == 38 || c.kind == 40, wrap = c.kind <= 39;
      const Picture a = Turned(oldPic, forward ? s : 360 - s, wrap);
      second = Turned(newPic, forward ? 360 - s : s, wrap);
      const u32 alpha = u32(s * 0.7083333333333334);
      const Picture mixed = alpha ? Blended(a, second, alpha) : a;
      work = wrap ? mixed : a;
      screen = wrap ? WavedRows(mixed, std::min(s, 360 - s), s) : mixed;
    }
    for (int code : {0, 1, 2})  // the vector blend with the wide and the narrow turns, the plain blend
      for (int workers : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " step " << s << " code " << code << " workers "
                                        << workers);
        BlitterPlainCode = u32(code == 2);
        SetTurnRowsWide(code == 0);
        SetRowWorkerCount(workers);
        Fill(slots.Make(kSlotScreenImage, w, h), 3);
        Fill(slots.Make(kSlotMenuCapture, w, h), 4);
        slots.Make(kSlotStageWorkB, w, h);
        TransitionState = TransitionStateBlock{1, 0, c.kind, kOld, kNew, now - u32(s) * 10 - 5, count(c.kind) * 10, 0, 1};
        StepTransition(now);
        ASSERT_TRUE(TransitionRunning());
        ExpectSame(Read(GetSlotSurface(kSlotScreenImage)), screen, "screen");
        ExpectSame(Read(GetSlotSurface(kSlotMenuCapture)), work, "work");
        if (!second.px.empty()) ExpectSame(Read(GetSlotSurface(kSlotStageWorkB)), second, "second work");
      }
  }
  BlitterPlainCode = 0;
  SetTurnRowsWide(true);
  SetRowWorkerCount(0);
  HostClockRelease();
  FreeTransitionRuleMask();
  TransitionState = TransitionStateBlock{0, 0, 0, 9, 10, 0, 0, 0, 0};
}

}  // namespace
