// The weather's motion and drawing: spawning by the clock, moving by the
// frame's steps, and each particle drawn through its own alpha (weather_mask.cpp).
#include "script/stage/weather.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "state/message_state.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/transitions.h"
#include "script/stage/weather_internal.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"

// spawnTime has two meanings: for the falling kinds it is the clock time of a layer's last spawn,
// for the sun glare and light spots entry 0 is a counter fed by frame steps. Those two kinds also
// use just the first particles of layer 0.
WeatherStateBlock WeatherState;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Milliseconds between spawns, by kind, variant and layer. Kind 2 in layer 0 waits 24 ms, or 8 ms
// with a variant other than 0. The caller keeps layer within 0-2.
i32 Intervals(u32 kind, u32 variant, int layer) {
  static const i32 table[6][2][3] = {
      {{150, 120, 60}, {90, 45, 30}},       // 1, 11
      {{24, 12, 8}, {8, 4, 2}},             // 2, 12, 13
      {{160, 120, 100}, {120, 100, 80}},    // 3, 4, 5
      {{1320, 880, 720}, {660, 440, 360}},  // 6
      {{24, 12, 8}, {8, 4, 2}},             // 7, 8
      {{800, 300, 100}, {400, 150, 50}},    // 14, 15, 16
  };
  int row = 0;
  switch (kind) {
    case 1: case 11: row = 0; break;
    case 2: case 12: case 13: row = 1; break;
    case 3: case 4: case 5: row = 2; break;
    case 6: row = 3; break;
    case 7: case 8: row = 4; break;
    default: row = 5; break;
  }
  return table[row][variant ? 1 : 0][layer];
}

// Pixels for one step before the particle's own speedIndex is added. Kinds 9 and 10 have zeros
// because they move by their own rules; kinds past the table give 0.
i32 LayerSpeed(u32 kind, int layer) {
  static const i32 speeds[17][3] = {
      {0, 0, 0},    {2, 2, 1},    {30, 40, 80}, {8, 6, 4},    {8, 6, 4},    {8, 6, 4},
      {2, 2, 1},    {16, 12, 10}, {16, 12, 10}, {0, 0, 0},    {0, 0, 0},    {2, 2, 1},
      {30, 40, 80}, {30, 40, 80}, {24, 10, 4},  {10, 10, 4},  {10, 4, 1},
  };
  return kind <= 16 ? speeds[kind][layer] : 0;
}

bool IsRainKind(u32 kind) { return kind == 2 || kind == 12 || kind == 13; }
bool IsPetalKind(u32 kind) { return kind >= 14 && kind <= 16; }

// Sets up a new particle of kind in layer (the spawn table).
void SpawnParticle(u32 kind, int layer, WeatherParticle* p) {
  // The place may have belonged to a particle that ended, so no old field may shine through.
  const WeatherParticle cleared{};
  *p = cleared;
  auto swayAndSpeed = [p] {
    // The phase starts in the first half of the 480-entry sway table, and the speed index adds 0-2
    // pixels a step.
    p->swayPhase = GameRand() % 240;
    p->speedIndex = GameRand() % 3;
  };
  switch (kind) {
    case 1:
    case 11:
      p->x = GameRand() % 1280;
      // Kind 1 enters above the top edge, kind 11 below the bottom one, since MoveParticle sends
      // it upwards.
      p->y = kind == 1 ? -7 : 727;
      swayAndSpeed();
      break;
    case 2:
      p->x = GameRand() % 1280;
      p->y = -(GameRand() % 149);
      p->speedIndex = GameRand() % 5;
      break;
    case 12:
    case 13:
      // These pictures are 150 wide, so the range starts at -150 to let some enter across the left
      // edge.
      p->x = GameRand() % 1430 - 150;
      p->y = -(GameRand() % 129);
      p->speedIndex = GameRand() % 5;
      break;
    case 3: p->x = GameRand() % 1280; p->y = -14; swayAndSpeed(); break;
    // Kind 4 drifts left and may start up to 100 pixels beyond the right edge; kind 5 drifts right
    // and may start as far beyond the left one.
    case 4: p->x = GameRand() % 1380; p->y = -14; swayAndSpeed(); break;
    case 5: p->x = GameRand() % 1380 - 100; p->y = -14; swayAndSpeed(); break;
    case 6: p->x = GameRand() % 1280; p->y = -59; swayAndSpeed(); break;
    // Kinds 7 and 8 cross the screen sideways while they fall, so most of their start range lies
    // on the side they come from: 0 to 3199 for the leftward kind, -1920 to 1279 for the other.
    case 7: p->x = GameRand() % 3200; p->y = -28; swayAndSpeed(); break;
    case 8: p->x = GameRand() % 3200 - 1920; p->y = -28; swayAndSpeed(); break;
    default: {  // 14-16
      p->x = GameRand() % 1920;
      swayAndSpeed();
      p->shape = GameRand() % 6;
      // The shape has to be drawn first, because the number of frames depends on it.
      p->frame = GameRand() % kPetalFrameCount[p->shape];
      p->fallCounter = 0;
      p->y = -(kPetalCellSize[layer][p->shape].y / 2);
      break;
    }
  }
  p->active = 1;
}

// Searching from an index lets a burst go on where its last particle was placed; -1 means the
// layer is full.
int FirstInactive(int layer, int from) {
  for (int i = from; i < kWeatherParticlesPerLayer; ++i)
    if (!WeatherState.particles[layer][i].active) return i;
  return -1;
}

void Spawn(u32 kind, u32 now) {
  for (int layer = 0; layer < kWeatherLayers; ++layer) {
    u32 interval = u32(Intervals(kind, WeatherState.variant, layer));
    const bool rain = IsRainKind(kind);
    if (rain) {
      const i32 v = GetScriptVarSigned(kVarWeatherRate);
      // The script value lengthens the interval by thousandths: 500 turns 24 ms into 36. Zero and
      // negative values leave it alone.
      if (v > 0) interval = u32(std::trunc(double(interval) * (1.0 + v * 0.001)));
    }
    // The full interval must be exceeded: with 24 ms, 24 still waits and 25 spawns.
    if (TimeSince(now, WeatherState.spawnTime[layer]) <= interval) continue;
    // Rain may place several at once, capped at the size of a layer; other kinds place one.
    const u32 count = rain ? std::min<u32>(WeatherState.spawnsPerTick, kWeatherParticlesPerLayer) : 1;
    int at = 0;
    bool spawned = false;
    for (u32 n = 0; n < count; ++n) {
      at = FirstInactive(layer, at);
      if (at < 0) break;
      SpawnParticle(kind, layer, &WeatherState.particles[layer][at]);
      spawned = true;
    }
    // A full layer keeps its old time, so it tries again each frame and refills as soon as a
    // particle ends.
    if (spawned) WeatherState.spawnTime[layer] = now;
  }
}

i32 Sway(int layer, i32 swayPhase, i32 y) {
  // The fall itself drives the swing, so a particle standing still does not sway. Phase 100 at y =
  // 500 makes 600, which wraps to entry 120, the peak: 8 pixels in layer 0. Heights above the
  // screen count as 0, and a negative phase is wrapped below.
  const i64 i = (i64(swayPhase) + std::max(y, 0)) % 480;
  return SwayTable[layer][i < 0 ? i + 480 : i];
}

// Used by the large flakes of kind 6 alone, which fall twice as far while messages or effects are
// skipped.
bool DoubleSpeedForSkip() {
  return MessageSkipping() || EffectsSkipped();
}

// The picture of a snow-sheet kind (1, 3-8, 11) in layer for a particle.
ParticleLook SnowLook(u32 kind, int layer, i32 sway) {
  // The defaults are a 14x14 cell of the snow sheet; the cases below change just what differs.
  ParticleLook look{kSlotWeatherSnow, &WeatherMasks[kWeatherSnow], &WeatherWorkBuffers[0], {0, 0}, {14, 14}, 6};
  switch (kind) {
    case 1:
      // Odd and even sway values choose between two pictures, so the flake flickers as it swings:
      // in layer 1 the cell starts at 70 or at 14.
      look.cell = Point{(sway & 1) ? 56 + 14 * layer : 14 * layer, 0};
      break;
    case 11: {
      const i32 v988 = GetScriptVarSigned(kVarWeatherVariant);
      // A script value from 0 to 3 fixes the picture. Any other draws a new one for each particle
      // in every frame, so the particles change shape as they rise.
      const i32 v = (v988 >= 0 && v988 <= 3) ? v988 : GameRand() % 4;
      look.cell = Point{14 * (layer + 3 * v), 101};
      break;
    }
    case 3: case 4: case 5:
      look.cell = Point{28 * layer, 14};
      look.size = Point{28, 28};
      break;
    case 6:
      look.cell = Point{57 * layer, 42};
      look.size = Point{57, 59};
      look.flags = kAlphaBlitMask;
      break;
    default:  // 7, 8
      look.cell = Point{14 * layer, 0};
      break;
  }
  return look;
}

ParticleLook RainLook(u32 kind, int layer) {
  // One-pixel columns, one per layer. Both rain sheets go with the same mask, so they must share
  // its layout.
  if (kind == 2)
    return ParticleLook{GetScriptVar(kVarWeatherVariant) ? kSlotWeatherRain2 : kSlotWeatherRain,
                        &WeatherMasks[kWeatherRain], &WeatherWorkBuffers[1], {layer, 0}, {1, 298}, kAlphaBlitMask};
  // Kinds 12 and 13 slant opposite ways and take the upper and the lower row of the sheet.
  return ParticleLook{kSlotWeatherRain3, &WeatherMasks[kWeatherRain3], &WeatherWorkBuffers[2],
                      {150 * layer, kind == 12 ? 0 : 259}, {150, 259}, kAlphaBlitMask};
}

ParticleLook PetalLook(int layer, const WeatherParticle& p) {
  static const int slots[3] = {kSlotWeatherSakuraL, kSlotWeatherSakuraM, kSlotWeatherSakuraS};
  const Point size = kPetalCellSize[layer][p.shape];
  // Shapes lie side by side and their frames below one another; frame 3 of a 20-pixel cell starts
  // at row 60. Shape and frame index tables here unchecked, which is why MoveAndDraw tests them
  // beforehand.
  return ParticleLook{slots[layer], &WeatherMasks[kWeatherSakuraL + layer], &SakuraWorkPlanes[layer],
                      {kPetalCellX[layer][p.shape], p.frame * size.y}, size, kAlphaBlitMask};
}

// One particle of the falling kinds moved by d; false when it ended. *at is
// where it is drawn.
bool MoveParticle(u32 kind, int layer, WeatherParticle* p, i32 d, bool moveOnce, Point* at, i32* sway) {
  // With no steps d is 0 and nothing moves, but *at is still filled in, so a standing particle is
  // drawn again.
  switch (kind) {
    case 1:
      p->y += d;
      if (p->y >= 720) return false;
      *sway = Sway(layer, p->swayPhase, p->y);
      *at = Point{p->x + *sway / 2, p->y};
      return true;
    case 11:
      p->y -= d;
      if (p->y < -14) return false;
      *sway = Sway(layer, p->swayPhase, p->y);
      *at = Point{p->x + *sway, p->y};
      return true;
    case 2:
    case 12:
    case 13:
      p->y += d;
      // The slant goes by drawn frames and not by steps: 15 pixels whether one step passed or
      // eight, and none when no step did.
      if (moveOnce && kind != 2) p->x += kind == 12 ? 15 : -15;
      // The offset of -3 to 2 added below goes into the drawn place and not into p->x, so the
      // flicker does not build up into a drift.
      if (p->y >= 720) return false;
      *at = Point{p->x + GameRand() % 6 - 3, p->y};
      return true;
    case 3:
    case 4:
    case 5:
      if (moveOnce && kind == 4) p->x -= 2;
      if (moveOnce && kind == 5) p->x += 2;
      p->y += d;
      if (p->y >= 720) return false;
      *sway = Sway(layer, p->swayPhase, p->y);
      *at = Point{p->x + *sway, p->y};
      return true;
    case 6:
      // Kind 6 keeps its height in half pixels for a slower fall: a stored 700 is drawn at 350,
      // and 1440 is the bottom edge.
      p->y += DoubleSpeedForSkip() ? 2 * d : d;
      if (p->y >= 1440) return false;
      *sway = Sway(layer, p->swayPhase, p->y / 2);
      *at = Point{p->x + *sway, p->y / 2};
      return true;
    case 7:
    case 8:
      p->y += d;
      // Sideways by the full d but down by half of it once drawn, so ten pixels across go with
      // five down. The ends below test the side it is heading for.
      p->x += kind == 7 ? -d : d;
      if ((kind == 7 && p->x < -14) || (kind == 8 && p->x > 1279) || p->y >= 1440) return false;
      *sway = Sway(layer, p->swayPhase, p->y);
      *at = Point{p->x + *sway, p->y / 2};
      return true;
    // Kinds without a motion here end their particles at once.
    default:
      return false;
  }
}

// The petal steps: false when the petal ended.
bool MovePetal(int layer, WeatherParticle* p, i32 d, Point* at) {
  p->y += d;
  // Counts the pixels fallen since the last frame change; about every 20 the petal turns to its
  // next frame.
  p->fallCounter += d;
  if (p->y >= 720) return false;
  const i32 count = kPetalFrameCount[p->shape];
  const i32 next = p->frame + 1 >= count ? 0 : p->frame + 1;
  const i32 sway = Sway(layer, p->swayPhase, p->y);
  // A counter of 25 changes the frame, puts the drift into x for good and carries 5 over. The
  // frame is advanced before the drift is looked up, so this is the same entry the other branch
  // was approaching.
  if (p->fallCounter > 20) {
    p->frame = next;
    // Whole-number divisions, so layers further back drift less: a table value of 30 gives 10, 5
    // and 3.
    const i32 drift = kPetalDrift[p->shape][p->frame] / (layer + 1) / 3;
    p->x -= drift;
    p->fallCounter %= 20;
    *at = Point{p->x + sway, p->y};
  } else {
    // Between frame changes the next drift is applied in part to the drawn place alone; at a
    // counter of 10 it is half. At 20 it is the full drift, so the change of frame brings no jump.
    const i32 drift = kPetalDrift[p->shape][next] / (layer + 1) / 3;
    *at = Point{p->x + sway - i32(std::trunc(p->fallCounter * 0.05 * drift)), p->y};
  }
  return true;
}

// A particle in a range the tables can serve: anything else (only a bad
// save could make one, and the load refuses those) is dropped.
bool ParticleUsable(const WeatherParticle& p, u32 kind) {
  // The shape is tested before it indexes the frame counts; the order of the conditions matters.
  if (IsPetalKind(kind)) return p.shape >= 0 && p.shape < 6 && p.frame >= 0 && p.frame < kPetalFrameCount[p.shape];
  return true;
}

void MoveAndDraw(u32 kind, int steps) {
  // Holds every particle of the three layers, so count cannot run past it.
  static WeatherDraw draws[kWeatherLayers * kWeatherParticlesPerLayer];
  int count = 0;
  const bool moveOnce = steps > 0;
  // Layer 2 goes into the list first and layer 0 last.
  for (int layer = kWeatherLayers - 1; layer >= 0; --layer) {
    for (WeatherParticle& p : WeatherState.particles[layer]) {
      if (!p.active) continue;
      if (!ParticleUsable(p, kind)) {
        p.active = 0;
        continue;
      }
      // Kind 3 in layer 0 with speedIndex 2 and two steps moves (8 + 2) x 2 = 20 pixels.
      const i32 d = (LayerSpeed(kind, layer) + p.speedIndex) * steps;
      Point at{0, 0};
      i32 sway = 0;
      ParticleLook look;
      if (IsPetalKind(kind)) {
        if (!MovePetal(layer, &p, d, &at)) {
          p.active = 0;
          continue;
        }
        look = PetalLook(layer, p);
      } else {
        if (!MoveParticle(kind, layer, &p, d, moveOnce, &at, &sway)) {
          p.active = 0;
          continue;
        }
        // The look is chosen after the move, since snow picks its cell by the new sway and petals
        // by the new frame.
        look = IsRainKind(kind) ? RainLook(kind, layer) : SnowLook(kind, layer, sway);
      }
      draws[count++] = WeatherDraw{at, look, layer};
    }
  }
  DrawWeatherParticles(draws, count);
}

void DrawSunGlare(int steps) {
  u32 counter = WeatherState.spawnTime[0] + 15u * u32(steps);
  WeatherParticle* glare = WeatherState.particles[0];
  // At 15 a step the counter passes 415 on the 28th single step. With all eight places taken it is
  // not reset, so the search is repeated while the remainder stays above 415.
  if (counter % 1000 > 415) {
    for (int i = 0; i < 8; ++i) {
      if (glare[i].active) continue;
      glare[i] = WeatherParticle{};
      glare[i].active = 1;
      glare[i].x = -(GameRand() % 300);
      glare[i].y = GameRand() % 300 - 200;
      counter = 0;
      break;
    }
  }
  WeatherState.spawnTime[0] = counter;
  const i32 v987 = GetScriptVarSigned(kVarWeatherEnd);
  // The glare is to end and no transition is left to fade it, so nothing is drawn; the counter was
  // already stored.
  if (v987 == 2 && !TransitionState.on) return;
  MaskBuffer& mask = WeatherMasks[kWeatherSun];
  int pw = 0, ph = 0;
  const bool drawable = mask.plane && GetSlotSize(kSlotWeatherSun, &pw, &ph) && u32(pw) == mask.width;
  for (int i = 0; i < 8; ++i) {
    WeatherParticle& g = glare[i];
    if (!g.active) continue;
    // For the glare speedIndex is its age in steps, not a speed.
    g.speedIndex += steps;
    if (g.speedIndex >= 512 || g.speedIndex < 0) {
      g.active = 0;
      continue;
    }
    // Rises from 0 to 255 and falls back to 0 over 512 steps; an age of 300 gives 211.
    i32 a = g.speedIndex < 256 ? g.speedIndex : 255 - (g.speedIndex - 256);
    if (TransitionState.on) {
      const double t = WeatherTransitionFraction();
      // With 1 the glare fades in along with the running transition, with 2 it fades out.
      if (v987 == 1) a = i32(std::trunc(a * t));
      if (v987 == 2) a = i32(std::trunc(a * (1.0 - t)));
    }
    // Tested after the ageing, so the glares keep their rhythm even when the picture cannot be
    // drawn.
    if (!drawable) continue;
    const Rect whole{0, 0, i32(mask.width), i32(mask.height)};
    PlaneRegion region;
    // Dims the shared mask in place to this glare's strength. RestorePlaneRect must undo it before
    // the next glare, or each would start from an already dimmed mask.
    DimPlaneRect(&whole, &region, u16(a >> 1), mask.plane, mask.width, mask.height);
    const BlitSize size{i32(mask.width), i32(mask.height)};
    const Point origin{0, 0}, dst{g.x, g.y};
    AlphaBlitBounded(&size, &origin, kSlotScreenImage, kSlotScreenImage, kSlotWeatherSun, &dst, &dst, 0, mask.plane,
                     size_t(mask.width) * mask.height, kAlphaBlitMask | kAlphaBlitAdditive);
    RestorePlaneRect(&region);
  }
}

void DrawLightSpots(int steps) {
  u32 counter = WeatherState.spawnTime[0] + 15u * u32(steps);
  const u32 phase = counter % 2000;
  // Up for 1000 and down for 1000: phase 500 gives 127 and phase 1500 gives 128. It is near 0
  // where the cycle wraps, which hides the change of direction below.
  const i32 alpha = phase < 1000 ? i32(std::trunc(phase * 0.001 * 255))
                                 : 255 - i32(std::trunc((phase - 1000) * 0.001 * 255));
  const double t = phase * 0.0005;
  const double angle = 360.0 * t;
  WeatherParticle* spots = WeatherState.particles[0];
  // A new cycle: the old target becomes the start and a new one is chosen within 100 pixels of the
  // script's point. The phase above already belongs to the new cycle, so the path continues from
  // the same place.
  if (counter >= 2000) {
    counter %= 2000;
    for (int k = 0; k < 4; ++k) {
      WeatherParticle& s = spots[k];
      // Serves here as the sense of rotation, 0 or 1.
      s.speedIndex = GameRand() % 2;
      s.startX = s.x;
      s.startY = s.y;
      s.x = GetScriptVarSigned(kVarWeatherPointFirst + 1 + 3 * k) + GameRand() % 200 - 100;
      s.y = GetScriptVarSigned(kVarWeatherPointFirst + 2 + 3 * k) + GameRand() % 200 - 100;
    }
  }
  WeatherState.spawnTime[0] = counter;
  int pw = 0, ph = 0;
  if (!GetSlotSize(kSlotWeatherLight, &pw, &ph)) return;
  for (int k = 0; k < 4; ++k) {
    // Three variables per spot: a switch, then x and y. Spot 2 uses the ones 6, 7 and 8 past the
    // first.
    if (!GetScriptVar(kVarWeatherPointFirst + 3 * k)) continue;
    const WeatherParticle& s = spots[k];
    const double a = s.speedIndex == 0 ? 360.0 - angle : angle;
    const double r = (a + 45.0 * k) * kPi / 180.0;
    // A straight path from start to target with a circle of radius 50 around it, the spots 45
    // degrees apart. Half way from x = 100 to 200 the centre is at 150.
    const Point dst{i32(std::trunc(s.startX + double(s.x - s.startX) * t + 50.0 * std::sin(r))),
                    i32(std::trunc(s.startY + double(s.y - s.startY) * t + 50.0 * std::cos(r)))};
    const BlitSize size{std::min(pw, 128), std::min(ph, 128)};
    const Point origin{0, 0};
    AlphaBlit(&size, &origin, kSlotScreenImage, kSlotScreenImage, kSlotWeatherLight, &dst, &dst, u32(alpha), nullptr,
              kAlphaBlitAdditive);
  }
}

// Kinds 3 to 5 share picture, speeds and fall and differ in drift, so the flakes in the air can go
// on under the new kind.
bool KeepsParticles(u32 from, u32 to) { return from >= 3 && from <= 5 && to >= 3 && to <= 5; }

// The prefill of the weather record: the three layers seeded at random.
void SeedParticles(u32 kind, u32 variant) {
  // Rows are layers, columns the variant; the nearer layers get more.
  static const int counts[3][2] = {{17, 11}, {11, 8}, {8, 7}};
  for (int layer = 0; layer < kWeatherLayers; ++layer) {
    const int n = counts[layer][variant & 1];
    for (int i = 0; i < n; ++i) {
      // Thins out the front layers for big pictures: kind 6 gets one in layer 0 and at most nine
      // in layer 1, petals one and at most five.
      if (kind == 6 && i > 8 * layer) break;
      if (IsPetalKind(kind) && i > 4 * layer) break;
      WeatherParticle& p = WeatherState.particles[layer][i];
      p = WeatherParticle{};
      switch (kind) {
        case 1: case 2: case 6: case 11: p.x = GameRand() % 1280; break;
        case 14: case 15: case 16: p.x = GameRand() % 1280 + 640; break;
        case 3: case 5: p.x = GameRand() % 1380 - 100; break;
        case 4: p.x = GameRand() % 1380; break;
        default: p.x = GameRand() % 3200 - (kind == 8 ? 1920 : 0); break;
      }
      if (IsPetalKind(kind)) {
        // Petals start low at 620, so the seeded ones soon leave and the spawned ones take over.
        p.y = 620;
        p.shape = GameRand() % 6;
      } else if (kind == 2) {
        p.y = GameRand() % 720 - 298;
      } else if (kind == 12 || kind == 13) {
        p.y = GameRand() % 720 - 259;
      } else if (kind == 1 || kind == 11) {
        p.y = GameRand() % 720 - 14;
      } else if (kind == 6) {
        p.y = GameRand() % 720 - 118;
      } else {
        p.y = GameRand() % 720 - 28;
      }
      // Rain has no sway, so its phase stays 0.
      if (!IsRainKind(kind)) p.swayPhase = GameRand() % 240;
      p.active = 1;
      p.speedIndex = GameRand() % 3;
    }
  }
}

}  // namespace

i32 SwayTable[kWeatherLayers][480];

namespace {
// Filled before the game starts: entry i of row k is the whole part of
// A_k sin(2 pi i / 480), whole numbers where the product is one.
struct SwayTableFill {
  SwayTableFill() {
    const i32 amplitude[3] = {8, 6, 4};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 480; ++i) {
        const double v = amplitude[k] * std::sin(2.0 * kPi * i / 480.0);
        const double near = std::round(v);
        // Rounding noise could leave a product just below a whole number, and truncation would
        // then lose one. Entry 40 of row 1 is 6 x sin(30 degrees) and must be 3, not 2.
        SwayTable[k][i] = i32(std::fabs(v - near) < 1e-9 ? near : std::trunc(v));
      }
  }
} swayTableFill;
}  // namespace

double WeatherTransitionFraction() {
  // Goes by the step DrawKind stored, so the weather fades in time with the picture. The stored
  // step may pass the count, hence the clamp at the end.
  const u32 count = GetTransitionStepCount(TransitionState.kind);
  double t = 0.0;
  if (count > 0) {
    t = double(TransitionState.step) / double(count);
  } else {
    // Kinds without a step table: the share of the duration gone by.
    t = GetTransitionProgressAt(255, HostTimeMs()) / 255.0;
  }
  return std::clamp(t, 0.0, 1.0);
}

u32 DrawWeather(int steps) {
  // Returns 0 while one of these screens is open or the weather is off, otherwise 1, even for a
  // kind with nothing to draw. Nothing spawns or moves meanwhile.
  if (SystemUiFlags.LoadScreenOpen || SystemUiFlags.SaveScreenOpen || ConfigOpen) return 0;
  if (!WeatherState.on) return 0;
  const u32 kind = WeatherState.kind;
  if (kind < 1 || kind > 16) return 1;
  // Caps the catching up after a long frame at eight steps, which also bounds how far a particle
  // can jump.
  steps = std::clamp(steps, 0, 8);
  if (kind == 9) {
    DrawSunGlare(steps);
    return 1;
  }
  if (kind == 10) {
    DrawLightSpots(steps);
    return 1;
  }
  // Spawning comes first, so new particles move and appear in the same frame.
  Spawn(kind, HostTimeMs());
  MoveAndDraw(kind, steps);
  return 1;
}

u32 IsWeatherOn() { return WeatherState.on; }
// Kind and particles stay as they are; just the drawing stops.
void TurnWeatherOff() { WeatherState.on = 0; }

// The sun glare and the light spots count their phase by frame steps, which
// stand still under a pause on their own.
void ShiftWeatherClocks(u32 shiftMs) {
  if (!WeatherState.on) return;
  // Moving the spawn times along with a pause keeps its length out of the interval, so the weather
  // does not spawn at once on return.
  for (int layer = FirstWeatherClockLayer(WeatherState.kind); layer < kWeatherLayers; ++layer)
    WeatherState.spawnTime[layer] += shiftMs;
}

void ReleaseWeather() {
  FreeWeatherFilter();
  ForgetMaskRows();
  std::memset(&WeatherState, 0, sizeof WeatherState);
}

void StartWeather(i32 kind, i32 variant, u32 prefill) {
  WeatherStateBlock& w = WeatherState;
  const u32 k = u32(kind);
  if (IsWeatherPhaseKind(k)) {
    // Kinds that count a phase begin from an empty state, even when the same kind is started
    // again.
    std::memset(w.particles, 0, sizeof w.particles);
    w.spawnTime[0] = 0;
    if (kind == 10)
      for (int i = 0; i < 4; ++i) {
        WeatherParticle& p = w.particles[0][i];
        // Start and target are equal, so during the first cycle a spot circles the script's point
        // without travelling.
        p.x = p.startX = GetScriptVarSigned(kVarWeatherPointFirst + 1 + 3 * i);
        p.y = p.startY = GetScriptVarSigned(kVarWeatherPointFirst + 2 + 3 * i);
      }
  } else {
    // Compares with the kind still stored, so it must run before w.kind is set below. Starting the
    // same kind again keeps its particles.
    if ((w.on || prefill) && k != w.kind && !KeepsParticles(w.kind, k)) std::memset(w.particles, 0, sizeof w.particles);
    // The layer counts go by the variant as the script gave it, before a
    // variant above 1 turns into spawns per tick.
    if (prefill && kind != 0) SeedParticles(k, u32(variant) & 1);
  }
  const u32 wasOn = w.on;
  w.on = kind != 0;
  w.kind = k;
  // A variant of 3 means table variant 1 with three rain spawns at a time; 0 and 1 pass through,
  // and negative values count as 0.
  if (variant > 1) {
    w.spawnsPerTick = u32(variant);
    w.variant = 1;
  } else {
    w.spawnsPerTick = 1;
    w.variant = variant < 0 ? 0 : u32(variant);
  }
  // Only switching off weather that was running asks for a new page, which is why the old state
  // was kept in wasOn.
  if (wasOn && !w.on) MessageState.newPage = 1;
}
