// The screen effect (eight full-screen distortions of the screen image) and
// the screen tint, applied over slot 1 once a frame.
#include "script/script_hooks.h"
#include "script/stage/screen_effect.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "state/message_state.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/picture_filters.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/graphics/system_pictures.h"
#include "script/stage/stage_waits.h"
#include "state/system_ui_flags.h"
#include "script/stage/screen_ops.h"
#include "script/stage/stage_planes.h"
#include "script/stage/weather.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"

ScreenTintStateBlock ScreenTintState;
TimeCounter ScreenTintCounter;

namespace {

constexpr int kScreenSlot = kSlotScreenImage;
constexpr int kEffectWorkSlot = kSlotStageWorkA;
constexpr int kDarkWaveSlot = kSlotDarkFillPartner;
constexpr int kDarkFillSlot = kSlotDarkFill;
constexpr i32 kScreenW = 1280, kScreenH = 720;

void ResetWindowPosition() {
  GameSettings.MsgPos[0] = MsgPosDefault[0];
  GameSettings.MsgPos[1] = MsgPosDefault[1];
}

// One repeat of a counted effect used up; the last one ends it.
void UseRepeat() {
  ScreenEffectStateBlock& e = ScreenEffectState;
  // Zero and negative counts are not used up, which is what keeps an endless effect running.
  if (e.repeats <= 0) return;
  if (--e.repeats == 0) {
    if (e.kind == 7) ResetWindowPosition();
    e.kind = 0;
  }
}

i64 Gcd(i64 a, i64 b) { return std::gcd(a < 0 ? -a : a, b < 0 ? -b : b); }

// Kind 1: the picture moved and its echo blended back at the opposite offset.
void Echo(int steps) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  // Steps in one repeat: the larger of p2 / p0 and p3 / p1, at least 1. With p0 = 4, p2 = 40 and
  // no vertical part it is 10.
  i64 n = 1;
  if (e.p0) n = std::max<i64>(n, i64(e.p2) / e.p0);
  if (e.p1) n = std::max<i64>(n, i64(e.p3) / e.p1);
  n = std::max<i64>(n, 1);
  // The offset runs from p2 down by p0 a step and wraps: with p0 = 4 and p2 = 40, counter 3 gives
  // 40 - 12 = 28 and counter 10 gives 40 again.
  const i64 ox = (e.p0 && e.p2) ? e.p2 - (i64(e.counter) * e.p0) % e.p2 : 0;
  const i64 oy = (e.p1 && e.p3) ? e.p3 - (i64(e.counter) * e.p1) % e.p3 : 0;
  const i32 x = i32(std::clamp<i64>(ox, -kScreenW, kScreenW)), y = i32(std::clamp<i64>(oy, -kScreenH, kScreenH));
  const Rect all{0, 0, kScreenW, kScreenH};
  const Rect moved{-x, -y, kScreenW - x, kScreenH - y};
  BlitCommand list[2] = {{kScreenSlot, kEffectWorkSlot, &all, &moved, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(list);
  const BlitSize size{kScreenW, kScreenH};
  const Point from{0, 0}, at{x, y};
  AlphaBlit(&size, &from, kScreenSlot, kScreenSlot, kEffectWorkSlot, &at, &at, 128, nullptr, 0);
  const i64 before = e.counter / n;
  i64 counter = i64(e.counter) + steps;
  if (e.repeats <= 0) {
    // Endless: the offsets repeat, so the counter is kept inside their period.
    i64 period = n;
    // The horizontal offset repeats after |p2| / gcd(p0, p2) steps. With p0 = 3, p2 = 40 and no
    // vertical part that is 40, while n is 13, so the common period is 520.
    if (e.p0 && e.p2) period = std::lcm(period, std::abs(i64(e.p2)) / Gcd(e.p0, e.p2));
    if (e.p1 && e.p3) period = std::lcm(period, std::abs(i64(e.p3)) / Gcd(e.p1, e.p3));
    counter %= std::max<i64>(period, 1);
  }
  e.counter = i32(std::min<i64>(counter, INT32_MAX));
  if (e.counter / n != before) UseRepeat();
}

// Kinds 2, 3 and 8 grow their amplitude toward p0, or let it die down.
bool StepAmplitude(int steps) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  // A count of 0 means dying down, not finished: at one step a call, amplitude 20 goes 12, 4, -4,
  // and the third call ends the effect and tells the caller to draw no wave.
  if (e.repeats == 0) {
    e.amplitude -= 8 * steps;
    if (e.amplitude < 1) {
      e.kind = 0;
      return false;
    }
  } else if (e.amplitude != e.p0) {
    // Growth stops exactly at p0, so a target of 20 is reached as 8, 16, 20; a value above p0
    // drops to it at once.
    e.amplitude = e.amplitude < e.p0 ? std::min(e.amplitude + 8 * steps, e.p0) : e.p0;
  }
  return true;
}

void Wave(int steps) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  if (!StepAmplitude(steps)) return;
  const bool rows = e.kind == 2;
  WaveScreenEffect(kScreenSlot, kEffectWorkSlot, rows ? 0 : 1, e.amplitude, e.counter);
  e.counter += 4 * steps;
  // Here repeats is a total to reach and is not counted down. One repeat of kind 2 lasts 720 / 4 =
  // 180 steps and one of kind 3 lasts 1280 / 4 = 320; setting 0 then hands over to the decay in
  // StepAmplitude.
  if (e.repeats > 0 && i64(e.counter) >= i64(e.repeats) * (rows ? kScreenH : kScreenW)) e.repeats = 0;
}

void InvertBlink(int steps) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  // An odd count shows the inverted image, so a start at 4 gives normal, inverted, normal,
  // inverted, each for four calls of one step. An endless blink alternates between -1, which is
  // odd, and -2.
  if (e.repeats & 1) {
    Rect all{0, 0, kScreenW, kScreenH};
    InvertRect(kScreenSlot, &all);
  }
  e.counter += steps;
  if (e.counter < 4) return;
  e.counter = 0;
  if (e.repeats > 0)
    UseRepeat();
  else
    e.repeats = e.repeats == -1 ? -2 : -1;
}

void RowJitter(int steps) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  if (e.repeats == -2) {
    ShakeScreenEffect(128, kScreenSlot, kScreenSlot, kScreenSlot);
    e.kind = 0;
    return;
  }
  if (e.counter < 0 || e.counter > 255) e.counter = 0;
  if (const u32 amount = e.table[e.counter]) ShakeScreenEffect(i32(std::min<u32>(amount, 255)), kScreenSlot, kScreenSlot, kScreenSlot);
  e.counter += steps;
  if (e.counter >= 255) {
    e.counter = 0;
    UseRepeat();
  }
}

void ZoomShake(int steps) {
  // In the first six entries both axes share a sign and in the last six they are opposite, so the
  // shake runs along one diagonal and then the other.
  static const i32 kY[12] = {-2, -4, -1, 2, 4, 1, -2, -4, -1, 2, 4, 1};
  static const i32 kX[12] = {-2, -4, -1, 2, 4, 1, 2, 4, 1, -2, -4, -1};
  ScreenEffectStateBlock& e = ScreenEffectState;
  if (e.counter < 0 || e.counter > 11) e.counter = 0;
  // Kept inside the picture so that some of it is always left to scale up.
  const i32 oy = i32(std::clamp<i64>((i64(e.p3) + 1) * kY[e.counter], -(kScreenH - 1), kScreenH - 1));
  const i32 ox = i32(std::clamp<i64>((i64(e.p2) + 1) * kX[e.counter], -(kScreenW - 1), kScreenW - 1));
  // Only the part of the shifted window that lies inside the picture is taken and scaled up to
  // full size. With p3 = 3 and counter 1, oy is 4 * -4 = -16, so rows 0 to 704 are stretched over
  // 720.
  const Rect src{std::max(ox, 0), std::max(oy, 0), std::min(ox + kScreenW, kScreenW), std::min(oy + kScreenH, kScreenH)};
  ScaleSlotRect(kScreenSlot, kEffectWorkSlot, Rect{0, 0, kScreenW, kScreenH}, src);
  e.counter += steps;
  if (e.counter >= 12) {
    e.counter = 0;
    UseRepeat();
  }
}

void WindowShake(int steps) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  GameSettings.MsgPos[0] = MsgPosDefault[0] + GameRand() % 32 - 16;
  GameSettings.MsgPos[1] = MsgPosDefault[1] + GameRand() % 32 - 16;
  ScriptHooks.RenderMessageText(1);
  ScriptHooks.ClearFaceWindowShown();
  MessageState.newPage = 1;
  e.counter += steps;
  if (e.counter > 7) {
    e.counter = 0;
    UseRepeat();
  }
}

void DarkWave(int steps) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  if (!CreateSlotSurface(kDarkWaveSlot, kScreenW, kScreenH)) return;
  HostSurface* fill = GetSlotSurface(kDarkFillSlot);
  // The mask is read with the fill's coordinates, so the fill is drawn only when both have the
  // same size.
  if (FogMask.plane && fill && FogMask.width == u32(fill->width) && FogMask.height == u32(fill->height) &&
      fill->height > 0) {
    // The fill is scrolled up by y rows and wrapped, in two parts. With height 720 and amplitude
    // 200, y is 50: rows 50 to 720 go to the top and rows 0 to 50 go to row 670.
    const i32 y = (e.amplitude >> 2) % fill->height;
    const size_t bytes = size_t(FogMask.width) * FogMask.height;
    const BlitSize top{fill->width, fill->height - y}, rest{fill->width, y};
    const Point from{0, y}, at{0, 0}, from2{0, 0}, at2{0, fill->height - y};
    AlphaBlitBounded(&top, &from, kEffectWorkSlot, kEffectWorkSlot, kDarkFillSlot, &at, &at, 0, FogMask.plane, bytes,
                     kAlphaBlitMask | kAlphaBlitAdditive);
    if (y > 0)
      AlphaBlitBounded(&rest, &from2, kEffectWorkSlot, kEffectWorkSlot, kDarkFillSlot, &at2, &at2, 0, FogMask.plane,
                       bytes, kAlphaBlitMask | kAlphaBlitAdditive);
  }
  // When the decay ends here the screen stays undistorted, since the fill only went into the work
  // copy.
  if (!StepAmplitude(steps)) return;
  // Two passes through a second slot: from the work copy into this slot along one axis, then on to
  // the screen along the other, each with its own amplitude cap.
  WaveScreenEffect(kDarkWaveSlot, kEffectWorkSlot, 1, std::min(e.amplitude, e.p1), e.counter);
  WaveScreenEffect(kScreenSlot, kDarkWaveSlot, 0, std::min(e.amplitude, e.p0), e.counter);
  e.counter += 4 * steps;
  if (e.repeats > 0 && i64(e.counter) >= i64(e.repeats) * kScreenH) e.repeats = 0;
}

// A frame shows the opacity the frame before left (the saved one after a
// load, 0 at the start), then the pulse moves on for the next.
void Tint(int steps) {
  ScreenTintStateBlock& t = ScreenTintState;
  // Overwrites the screen copy made by UpdateScreenEffect, so the tint must come after the effect
  // has read it.
  FillSlotColor(kEffectWorkSlot, t.colour);
  const BlitSize size{kScreenW, kScreenH};
  const Point at{0, 0};
  AlphaBlit(&size, &at, kScreenSlot, kScreenSlot, kEffectWorkSlot, &at, &at, t.alpha, nullptr,
            t.additive ? kAlphaBlitAdditive : 0);
  AdvanceCounter(&ScreenTintCounter, u32(15 * steps));
  const double v2 = 2.0 * GetCounterProgress(&ScreenTintCounter);
  // A triangle over one cycle: with amount 200, progress 0.25 gives 100, 0.5 gives 200 and 0.75
  // gives 100 again.
  t.alpha = u32(v2 <= 1.0 ? t.amount * v2 : t.amount * (2.0 - v2));
}

}  // namespace

void RestartTintCounter() {
  ScreenTintCounter = TimeCounter{};
  ScreenTintCounter.loops = -1;
  ScreenTintCounter.end = ScreenTintState.cycle * 100;
  ScreenTintCounter.active = 1;
}

void UpdateScreenEffect(int steps) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  if (e.kind == 0 && !ScreenTintState.on) return;
  if (e.kind < 0 || e.kind > 8) e.kind = 0;
  if (!CreateSlotSurface(kEffectWorkSlot, kScreenW, kScreenH)) return;
  CopySlot(kEffectWorkSlot, kScreenSlot);
  switch (e.kind) {
    case 1: Echo(steps); break;
    case 2:
    case 3: Wave(steps); break;
    case 4: InvertBlink(steps); break;
    case 5: RowJitter(steps); break;
    case 6: ZoomShake(steps); break;
    case 7: WindowShake(steps); break;
    case 8: DarkWave(steps); break;
    default: break;
  }
  if (ScreenTintState.on) Tint(steps);
  ReleaseSlot(kEffectWorkSlot);
  if (!IsWeatherOn()) {
    ScriptHooks.RenderMessageText(1);
    ScriptHooks.ClearFaceWindowShown();
    MessageState.newPage = 1;
  }
}

int StartScreenEffect(i32 kind, i32 repeats, i32 p0, i32 p1, i32 p4, i32 p2, i32 p3) {
  ScreenEffectStateBlock& e = ScreenEffectState;
  if ((MessageSkipping() || EffectsSkipped()) && repeats != -1) {
    EndScreenEffect();
    return 0;
  }
  // Any other kind would hold a waiting script for ever.
  if (kind < 1 || kind > 8) return 0;
  ResetWindowPosition();
  // Clears the counter, amplitude and jitter table, so nothing of the earlier effect carries over.
  e = ScreenEffectStateBlock{};
  e.kind = kind;
  e.repeats = repeats;
  e.p0 = p0;
  e.p1 = p1;
  e.p4 = p4;
  e.p2 = p2;
  e.p3 = p3;
  if (kind == 5) {
    const i32 n = std::min(std::abs(p0), 256);
    if (n) {
      // The table is cut into stretches, and each gets one strength at a random place. With p0 =
      // 10 the spacing is 25, which makes 11 stretches, and a position past 255 falls on the last
      // entry.
      const i32 spacing = 256 / n;
      for (i32 pos = 0; pos < 256; pos += spacing) e.table[std::min(pos + GameRand() % spacing, 255)] = u32(GameRand() % 255);
    }
  }
  if ((repeats > 0 || (kind == 5 && repeats == -2)) && !GetScriptVar(kVarKeepWindow)) ScriptHooks.HideMessageWindow(0);
  return 1;
}

void EndScreenEffect() {
  ScreenEffectState.kind = 0;
  ResetWindowPosition();
  MessageState.newPage = 1;
}

// False for an endless effect, and also while a wave dies down, since its count is then 0.
int ScreenEffectRepeating() { return ScreenEffectState.kind != 0 && ScreenEffectState.repeats > 0; }

void CheckScreenEffectState() {
  ScreenEffectStateBlock& e = ScreenEffectState;
  if (e.kind < 0 || e.kind > 8) e = ScreenEffectStateBlock{};
  if (e.counter < 0) e.counter = 0;
  // The counter indexes the jitter table, and for kind 6 the zoom offsets, so a saved value must
  // fit them.
  if (e.kind == 5 && e.counter > 255) e.counter = 0;
  if (e.kind == 6 && e.counter > 11) e.counter = 0;
  for (u32& v : e.table) v = std::min<u32>(v, 255);
}

void StartScreenTint(u32 cycleTenths, u32 amount, u32 additive, u32 colour) {
  ScreenTintStateBlock& t = ScreenTintState;
  t.on = EffectsSkipped() ? 0 : 1;
  t.alpha = 0;
  t.reserved1 = 0;
  t.cycle = cycleTenths;
  // Capped before narrowing, since 300 would otherwise wrap to 44.
  t.amount = u8(std::min<u32>(amount, 255));
  t.additive = additive;
  t.colour = colour;
  RestartTintCounter();
}

void UpdateScreenTint(u32 cycleTenths, u32 amount, u32 additive, u32 colour) {
  ScreenTintStateBlock& t = ScreenTintState;
  if (!t.on) return;
  t.cycle = cycleTenths;
  t.amount = u8(std::min<u32>(amount, 255));
  t.additive = additive;
  t.colour = colour;
  ScreenTintCounter.end = cycleTenths * 100;
  // The pulse keeps its place when the new cycle is long enough. Going from cycle 20 to 10 at 1800
  // ms leaves the clock past 1000 ms, so it starts again at 0.
  if (ScreenTintCounter.current > ScreenTintCounter.end) ScreenTintCounter.current = 0;
}

void StopScreenTint() {
  ScreenTintState.on = 0;
  ScreenTintCounter = TimeCounter{};
  ScriptHooks.RenderMessageText(1);
  MessageState.newPage = 1;
}

int PictureScrollMode() { return BackgroundScroll ? 1 : 0; }

namespace {

// Moves plane 0's 1280x720 window over its picture by (dx, dy), kept inside
// the picture, and shows the result at once.
void ScrollPicture(i64 dx, i64 dy) {
  i32 w = 0, h = 0;
  if (!GetSlotSize(kSlotBackground, &w, &h)) return;
  Rect& r = StagePlanes[0].srcRect;
  // The inner max keeps the range valid for a picture smaller than the window. A picture 1600 wide
  // allows left from 0 to 320; one 1000 wide is held at 0.
  const i64 left = std::clamp<i64>(i64(r.left) + dx, 0, std::max(0, w - kScreenW));
  const i64 top = std::clamp<i64>(i64(r.top) + dy, 0, std::max(0, h - kScreenH));
  r = Rect{i32(left), i32(top), i32(left) + kScreenW, i32(top) + kScreenH};
  if (StagePlanes[0].transformOn) StagePlanes[0].transformDirty = 1;
  ComposeStage(0);
  ExchangeCaptureSlots();
}

}  // namespace

void ScrollPictureByStick(i32 rx, i32 ry) {
  // Division cuts toward zero, so values from -99 to 99 do nothing and 250 moves the window 2
  // pixels.
  if (rx / 100 == 0 && ry / 100 == 0) return;
  ScrollPicture(rx / 100, ry / 100);
}

void ScrollPictureByWheel(i32 wheel) {
  if (wheel == 0) return;
  ScrollPicture(0, wheel > 0 ? -8 : 8);
}

