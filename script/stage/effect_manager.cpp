// Timed effect animations: definitions loaded from "effect.arc", instances
// stepped on the millisecond clock and blended over the screen image.
#include "script/stage/effect_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/files/arc_archive.h"
#include "platform/files/byte_order.h"
#include "platform/files/image_loading.h"
#include "platform/files/zel_reader.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/files/plain_name.h"
#include "script/stage/overlay_bits.h"

EffectManagerObject* EffectManager;

namespace {

constexpr const char* kEffectArchive = "effect.arc";
// Nine words, the 8-byte opacity and four more words: 36 + 8 + 16.
constexpr u32 kInstanceRecordBytes = 60;
// A presence word and 13 bytes of name.
constexpr u32 kDefinitionRecordBytes = 17;
static_assert(kDefinitionRecordBytes * kEffectDefinitionSlots + kInstanceRecordBytes * kEffectInstances ==
              kEffectSaveBytes);

bool InstanceOk(i32 i) { return i >= 0 && i < kEffectInstances; }
bool SlotOk(i32 d) { return d >= 0 && d < kEffectDefinitionSlots; }

// Accepts a definition in any stage of loading. All its possible slots are released, not just the
// frames counted, and the mask pointers are cleared so that a second call does not free them
// again.
void ReleaseEffectDefinition(EffectDefinition* def) {
  if (!def) return;
  if (def->firstSlot)
    for (int f = 0; f < kEffectMaxFrames; ++f) ReleaseSlot(int(def->firstSlot) + f);
  for (int f = 0; f < kEffectMaxFrames; ++f) {
    free(def->maskRaw[f]);
    def->maskRaw[f] = def->mask[f] = nullptr;
  }
}

void DeleteDefinition(int slot) {
  // A reference to the array entry, so that clearing it below leaves no stale pointer in the
  // manager.
  EffectDefinition*& def = EffectManager->definition[slot];
  ReleaseEffectDefinition(def);
  delete def;
  def = nullptr;
}

// Instances of a definition that is gone or failed stop, reporting their place once more.
void StopInstancesOf(int slot) {
  for (EffectInstance& in : EffectManager->instance)
    if (in.active && in.definitionSlot == u32(slot)) {
      // The flag makes the next DrawEffects report the last drawn rectangle, so whatever lies
      // there can be redrawn.
      in.active = 0;
      in.erasePending = 1;
    }
}

u32 SumDurations(const MatFile& mat) {
  // The sum is 64 bits wide, so long steps reach the cap instead of wrapping round to a short
  // pass.
  u64 sum = 0;
  for (u32 s = 0; s < mat.stepCount && s < u32(kEffectMaxSteps); ++s) sum += mat.durationMs[s];
  return u32(std::min<u64>(sum, kEffectMaxTotalMs));
}

// Loads the step table, then the frames, then the masks if the table asks for them. A failure sets
// status to -1 and leaves what was loaded so far; the caller must release it.
int LoadEffectDefinition(EffectDefinition* def, int slot, const char* name) {
  def->firstSlot = 0;
  def->status = 0;
  def->frameCount = 0;
  memset(&def->mat, 0, sizeof def->mat);
  memset(def->name, 0, sizeof def->name);
  if (!name || strlen(name) >= kEffectNameBytes) {
    def->status = -1;
    return 0;
  }
  strcpy(def->name, name);
  char file[32];
  snprintf(file, sizeof file, "%s.mat", name);
  ArcStream s{};
  u8 bytes[kMatFileBytes];
  const bool read = OpenLoaderEntry(kEffectArchive, file, &s) && s.size >= kMatFileBytes &&
                    ArcReadAt(&s, 0, bytes, sizeof bytes);
  // Closed whether or not the read succeeded, and before any return.
  ArcCloseEntry(&s);
  if (!read || !ParseMatFile(bytes, sizeof bytes, &def->mat)) {
    def->status = -1;
    return 0;
  }
  snprintf(file, sizeof file, "%s.zel", name);
  const u16 frames = CountZelFrames(file, kEffectArchive);
  if (frames == 0 || frames > kEffectMaxFrames) {
    def->status = -1;
    return 0;
  }
  // Set before the first frame loads, because ReleaseEffectDefinition needs it to find the slots
  // after a failure half way.
  def->firstSlot = u32(EffectFirstSlot(slot));
  for (int i = 0; i < frames; ++i) {
    u32 depth = 0;
    if (!LoadImageToSlotWithRect(file, int(def->firstSlot) + i, i + 1, &def->frame[i], &depth, kEffectArchive)) {
      def->status = -1;
      return 0;
    }
    // Counts only frames that are really loaded; DrawStep checks against it.
    def->frameCount = u32(i + 1);
  }
  if (def->mat.flags & kAlphaBlitMask) {
    snprintf(file, sizeof file, "%s.msk", name);
    for (int i = 0; i < frames; ++i) {
      u32 w = 0, h = 0;
      if (!LoadMaskBuffer(kEffectArchive, file, i + 1, &def->maskRaw[i], &def->mask[i], &w, &h)) {
        def->status = -1;
        return 0;
      }
      // The mask is read against its frame, so the two must be one size.
      if (w != def->frame[i].width || h != def->frame[i].height) {
        free(def->maskRaw[i]);
        def->maskRaw[i] = def->mask[i] = nullptr;
        def->status = -1;
        return 0;
      }
    }
  }
  return 1;
}

// The running definition of an instance, or null when it has none any more.
const EffectDefinition* DefinitionOf(const EffectInstance& in) {
  if (in.definitionSlot >= u32(kEffectDefinitionSlots)) return nullptr;
  const EffectDefinition* def = EffectManager->definition[in.definitionSlot];
  return def && def->status == 0 ? def : nullptr;
}

// One update of a playing instance; false when nothing is to be drawn.
bool UpdateEffectFrame(EffectInstance& in, EffectDefinition& def, u32 now) {
  MatFile& mat = def.mat;
  const i32 last = i32(mat.stepCount) - 1;
  if (in.delayPending) {
    if (TimeSince(now, in.startTime) < in.delayMs) return false;
    // The start moves by the delay and not to the present, so lateness is not lost: with a 500 ms
    // delay, a first update at 520 ms begins 20 ms into the pass.
    in.startTime += in.delayMs;
    in.delayPending = 0;
  }
  if (!in.hold) {
    if (!in.active) return false;
    const u32 elapsed = TimeSince(now, in.startTime);
    in.elapsedMs = elapsed;
    // These values stand when the time is past every step: the last step at opacity 0.
    in.alpha = 0.0;
    u64 start = 0;
    i32 step = last;
    for (i32 i = 0; i <= last; ++i) {
      const u32 d = mat.durationMs[i];
      // Finds the step whose span holds the elapsed time. With steps of 100, 200 and 100 ms, 250
      // ms falls in step 1, which covers 100 to 299. A step of zero length is passed over.
      if (start + d > elapsed) {
        step = i;
        in.alpha = 1.0;
        const bool fades = (i == 0 && mat.fadeInMode == 1) || (i == last && mat.endMode == 1);
        if (fades && d != 0) {
          const double f = std::min(1.0, double(elapsed - start) / double(d));
          // 50 ms into a 200 ms step gives 0.25 when fading in and 0.75 when fading out. If a
          // single step asks for both, the fade-in wins.
          in.alpha = i == 0 ? f : 1.0 - f;
        }
        break;
      }
      start += d;
    }
    in.step = step;
    if (elapsed >= in.totalMs) {
      // A negative count is never lowered and never meets the zero test, so it repeats without
      // end. Counts of 0 and 1 both give a single pass.
      if (in.passesLeft > 0) --in.passesLeft;
      if (in.passesLeft == 0) {
        if (mat.endMode == 2) {
          in.alpha = 1.0;
          // Held on its last step at full opacity until it is stopped.
          in.hold = 1;
        } else {
          in.active = 0;
          // The function still returns true, so this update may draw once more and record its
          // rectangle; the next DrawEffects reports that place.
          in.erasePending = 1;
        }
      } else {
        // Adding the pass length keeps the time already spent in the next pass: 430 ms into a 400
        // ms pass carries 30 ms over.
        in.startTime += in.totalMs;
        in.alpha = 1.0;
        // Later passes begin without the fade-in. The mode is cleared in the definition itself,
        // which its instances share.
        mat.fadeInMode = 0;
      }
    }
  } else if (in.fadingOut) {
    // Here startTime is the moment StopEffect was called. With a fade of 1000 ms, 250 ms give
    // opacity 0.75; a fade of 0 ms ends at once and so never divides. A held instance that is not
    // fading keeps its step and opacity.
    const i32 e = i32(TimeSince(now, in.startTime));
    if (in.fadeOutMs != 0 && u32(e) < in.fadeOutMs) {
      in.alpha = std::max(0.0, 1.0 - double(e) / double(in.fadeOutMs));
    } else {
      in.active = 0;
      in.alpha = 0.0;
      in.hold = 0;
      in.fadingOut = 0;
      in.erasePending = 1;
    }
  }
  return true;
}

// Draws the instance's step; false when the step shows no picture.
bool DrawStep(const EffectInstance& in, EffectDefinition& def, Rect* covered) {
  const u32 step = u32(std::clamp<i32>(in.step, 0, i32(def.mat.stepCount) - 1));
  const u32 f = def.mat.frame[step];
  if (f >= def.frameCount) return false;  // a step on a frame the picture lacks shows nothing
  const ZelFrameRecord& fr = def.frame[f];
  const int slot = int(def.firstSlot + f);
  // Added in 64 bits and refused beyond half the 32-bit range, so neither the sum nor the right
  // and bottom edges can overflow.
  const i64 left = i64(in.x) + fr.x, top = i64(in.y) + fr.y;
  if (left < INT32_MIN / 2 || left > INT32_MAX / 2 || top < INT32_MIN / 2 || top > INT32_MAX / 2) return false;
  *covered = Rect{i32(left), i32(top), i32(left + fr.width), i32(top + fr.height)};
  const BlitSize size{i32(fr.width), i32(fr.height)};
  const Point from{0, 0}, at{i32(left), i32(top)};
  const double a = std::clamp(in.alpha, 0.0, 1.0);
  // The mask flag is left out here and added only on the path that has a mask to pass.
  const u32 flags = def.mat.flags & (kAlphaBlitColorKey | kAlphaBlitAdditive);
  u8* mask = def.mask[f];
  const size_t maskBytes = size_t(fr.width) * fr.height;
  if (mask) {
    // With a mask, opacity is applied by scaling the mask for this one blit. It must be restored
    // afterwards, because other instances of the definition and later draws read the same mask.
    PlaneRegion region{};
    const bool dim = a < 1.0;
    if (dim) {
      const Rect whole{0, 0, i32(fr.width), i32(fr.height)};
      DimPlaneRect(&whole, &region, u16(a * 255.0), mask, fr.width, fr.height);
    }
    AlphaBlitBounded(&size, &from, kSlotScreenImage, kSlotScreenImage, slot, &at, &at, 0, mask, maskBytes,
                     flags | kAlphaBlitMask);
    if (dim) RestorePlaneRect(&region);
  } else {
    AlphaBlit(&size, &from, kSlotScreenImage, kSlotScreenImage, slot, &at, &at, u32(a * 255.0), nullptr, flags);
  }
  return true;
}

}  // namespace

// An existing manager is kept. If memory runs out the pointer stays null, which the other
// functions take as having no effects.
void CreateEffectManager() {
  if (EffectManager) return;
  EffectManager = new (std::nothrow) EffectManagerObject{};
}

void DeleteEffectManager() {
  if (!EffectManager) return;
  // Must come before the delete: the definitions are separate allocations, reached only through
  // the manager, and hold slots and masks.
  FreeEffectDefinitions();
  delete EffectManager;
  EffectManager = nullptr;
}

u32 EffectManagerExists() { return EffectManager != nullptr; }

int LoadEffectSlot(i32 definitionSlot, const char* name) {
  if (!EffectManager || !SlotOk(definitionSlot)) return 0;
  // The old definition goes first because the new one loads into the same picture slots. A failed
  // load therefore leaves the slot empty and its instances stopped. After a success, instances
  // already playing go on with the new definition.
  DeleteDefinition(definitionSlot);
  auto* def = new (std::nothrow) EffectDefinition{};
  if (!def || !LoadEffectDefinition(def, definitionSlot, name)) {
    ReleaseEffectDefinition(def);
    delete def;
    StopInstancesOf(definitionSlot);
    return 0;
  }
  EffectManager->definition[definitionSlot] = def;
  return 1;
}

void FreeEffectSlot(i32 definitionSlot) {
  if (!EffectManager || !SlotOk(definitionSlot)) return;
  StopInstancesOf(definitionSlot);
  DeleteDefinition(definitionSlot);
}

// Reuses the instance whatever it was doing. It is refused, with nothing changed, unless the
// definition is loaded and valid.
int StartEffect(i32 instance, i32 definitionSlot, i32 x, i32 y, u32 delayMs, int startAtLastStep) {
  if (!EffectManager || !InstanceOk(instance) || !SlotOk(definitionSlot)) return 0;
  const EffectDefinition* def = EffectManager->definition[definitionSlot];
  if (!def || def->status != 0) return 0;
  EffectInstance& in = EffectManager->instance[instance];
  in.definitionSlot = u32(definitionSlot);
  in.x = x;
  in.y = y;
  in.delayMs = delayMs;
  in.passesLeft = def->mat.passCount;
  in.hold = 0;
  in.fadingOut = 0;
  in.active = 1;
  in.delayPending = delayMs != 0;
  in.erasePending = 0;
  in.startTime = HostTimeMs();
  in.elapsedMs = 0;
  in.step = 0;
  in.alpha = 0.0;
  in.totalMs = SumDurations(def->mat);
  // Goes straight to the held state: no delay and no timed steps, just the last step at full
  // opacity until it is stopped.
  if (startAtLastStep) {
    in.hold = 1;
    in.delayPending = 0;
    in.step = i32(def->mat.stepCount) - 1;
    in.alpha = 1.0;
  }
  return 1;
}

// Without a fade the instance ends now and its place is reported at the next draw. With one, it
// freezes on its current step while the opacity falls.
void StopEffect(i32 instance, u32 fadeOutMs, int fade) {
  if (!EffectManager || !InstanceOk(instance)) return;
  EffectInstance& in = EffectManager->instance[instance];
  if (!in.active) return;
  if (!fade) {
    in.active = 0;
    in.erasePending = 1;
    return;
  }
  in.fadingOut = 1;
  in.hold = 1;
  in.fadeOutMs = fadeOutMs;
  // The start time now measures the fade; the hold flag set above keeps the step timing from using
  // it.
  in.startTime = HostTimeMs();
}

void StopEffectNow(i32 instance) {
  if (!EffectManager || !InstanceOk(instance)) return;
  EffectInstance& in = EffectManager->instance[instance];
  if (!in.active) return;
  in.active = 0;
  in.erasePending = 1;
}

// Advances and draws the instances in index order, so a higher index lies on top. The result
// combines the window bits of the rectangles drawn and of those just vacated. The clock is read
// once, so that all instances are stepped to the same moment.
u32 DrawEffects(const Rect* messageRect, const Rect* choiceRect, const Rect* faceRect) {
  if (!EffectManager) return 0;
  EffectManagerObject& m = *EffectManager;
  const u32 now = HostTimeMs();
  u32 bits = 0;
  for (int i = 0; i < kEffectInstances; ++i) {
    EffectInstance& in = m.instance[i];
    if (in.active) {
      EffectDefinition* def = in.definitionSlot < u32(kEffectDefinitionSlots) ? m.definition[in.definitionSlot] : nullptr;
      if (!def || def->status != 0) {
        // Its definition was freed or failed to load: it cannot play on.
        in.active = 0;
        in.erasePending = 1;
      } else {
        // A definition loaded over the playing one may have fewer steps.
        in.step = std::clamp<i32>(in.step, 0, i32(def->mat.stepCount) - 1);
        bool draw = true;
        if (m.paused) {
          // While paused, an instance still waiting for its delay stays unseen; the others are
          // drawn again as they stand.
          if (in.delayPending) continue;
        } else {
          draw = UpdateEffectFrame(in, *def, now);
        }
        Rect covered{};
        if (draw && DrawStep(in, *def, &covered)) {
          m.lastRect[i] = covered;
          bits |= WindowBits(covered, messageRect, choiceRect, faceRect);
        }
        // An instance that ended in this very update skips the erase report below and makes it on
        // the next call, when it is no longer drawn.
        continue;
      }
    }
    if (in.erasePending) {
      bits |= WindowBits(m.lastRect[i], messageRect, choiceRect, faceRect);
      in.erasePending = 0;
    }
  }
  return bits;
}

// Moving the starts forward by the time to be left out keeps each elapsed time as it was: a start
// of 1000 read at 1300 equals a start of 1500 read at 1800.
void ShiftEffectClocks(u32 ms) {
  if (!EffectManager) return;
  for (EffectInstance& in : EffectManager->instance)
    if (in.active) in.startTime += ms;
}

// Pausing does not stop the clock, so the time spent paused counts as playing time unless
// ShiftEffectClocks takes it out.
void SetEffectManagerPaused(int paused) {
  if (EffectManager) EffectManager->paused = paused ? 1 : 0;
}

void FreeEffectDefinitions() {
  if (!EffectManager) return;
  for (int d = 0; d < kEffectDefinitionSlots; ++d) {
    StopInstancesOf(d);
    DeleteDefinition(d);
  }
}

// Writes the definition records and then the instance records. Without a manager the block is all
// zeros, which reads back as no definitions and no active instances.
void SaveEffects(u8* out, u32 referenceMs) {
  memset(out, 0, kEffectSaveBytes);
  if (!EffectManager) return;
  for (int d = 0; d < kEffectDefinitionSlots; ++d) {
    const EffectDefinition* def = EffectManager->definition[d];
    u8* rec = out + kDefinitionRecordBytes * d;
    if (!def) continue;
    PutU32(rec, 1);
    memcpy(rec + 4, def->name, strnlen(def->name, kEffectNameBytes - 1));
  }
  for (int i = 0; i < kEffectInstances; ++i) {
    const EffectInstance& in = EffectManager->instance[i];
    u8* rec = out + kDefinitionRecordBytes * kEffectDefinitionSlots + kInstanceRecordBytes * i;
    // A running pass is measured at the save's reference time, so a load resumes it there.
    u32 elapsed = in.elapsedMs;
    // Held, waiting and stopped instances keep the stored value. For one still waiting that is 0,
    // so after a load its delay runs again in full.
    if (in.active && !in.hold && !in.delayPending) elapsed = TimeSince(referenceMs, in.startTime);
    const u32 words[9] = {in.definitionSlot, u32(in.passesLeft), in.active, u32(in.x), u32(in.y),
                          in.delayPending, in.delayMs, in.hold, u32(in.step)};
    for (int w = 0; w < 9; ++w) PutU32(rec + 4 * w, words[w]);
    memcpy(rec + 36, &in.alpha, 8);
    PutU32(rec + 44, elapsed);
    PutU32(rec + 48, in.fadingOut);
    PutU32(rec + 52, in.fadeOutMs);
    PutU32(rec + 56, in.totalMs);
  }
}

// Returns null for an acceptable block, otherwise a text naming the first problem. It changes
// nothing, so it can run before any current state is given up.
const char* CheckEffectsBlock(const u8* in) {
  for (int d = 0; d < kEffectDefinitionSlots; ++d) {
    const u8* rec = in + kDefinitionRecordBytes * d;
    if (GetU32(rec) > 1) return "effect definition flag out of range";
    if (GetU32(rec) && (!IsPlainSaveName(rec + 4, kEffectNameBytes) || !rec[4]))
      return "effect definition name not plain";
  }
  for (int i = 0; i < kEffectInstances; ++i) {
    const u8* rec = in + kDefinitionRecordBytes * kEffectDefinitionSlots + kInstanceRecordBytes * i;
    if (!GetU32(rec + 8)) continue;  // an inactive record is never read
    if (GetU32(rec) >= u32(kEffectDefinitionSlots)) return "effect definition slot out of range";
    const i32 step = i32(GetU32(rec + 32));
    // Tested only against the largest possible table, since the definition's own step count is not
    // known before it loads; LoadEffects narrows the step to that.
    if (step < 0 || step >= kEffectMaxSteps) return "effect step out of range";
    double alpha;
    memcpy(&alpha, rec + 36, 8);
    if (!std::isfinite(alpha)) return "effect opacity not a number";
  }
  return nullptr;
}

// Definitions are loaded before the instances, which need them for their step limit and pass
// length. All old ones are deleted first, freeing their slots.
void LoadEffects(const u8* in, u32 nowMs) {
  if (!EffectManager) return;
  EffectManagerObject& m = *EffectManager;
  for (int d = 0; d < kEffectDefinitionSlots; ++d) DeleteDefinition(d);
  for (int d = 0; d < kEffectDefinitionSlots; ++d) {
    const u8* rec = in + kDefinitionRecordBytes * d;
    if (!GetU32(rec)) continue;
    char name[kEffectNameBytes] = {};
    // One byte less than the zeroed buffer, so the name is terminated whatever the record holds.
    memcpy(name, rec + 4, kEffectNameBytes - 1);
    // A definition that no longer loads stays as failed: its instances stop below.
    auto* def = new (std::nothrow) EffectDefinition{};
    if (!def) continue;
    // The failed definition still has its name, so the next save writes it again.
    if (!LoadEffectDefinition(def, d, name)) ReleaseEffectDefinition(def);
    m.definition[d] = def;
  }
  for (int i = 0; i < kEffectInstances; ++i) {
    const u8* rec = in + kDefinitionRecordBytes * kEffectDefinitionSlots + kInstanceRecordBytes * i;
    EffectInstance& e = m.instance[i];
    e = EffectInstance{};
    e.definitionSlot = GetU32(rec);
    e.passesLeft = i32(GetU32(rec + 4));
    e.active = GetU32(rec + 8) ? 1 : 0;
    e.x = i32(GetU32(rec + 12));
    e.y = i32(GetU32(rec + 16));
    e.delayPending = GetU32(rec + 20) ? 1 : 0;
    e.delayMs = GetU32(rec + 24);
    e.hold = GetU32(rec + 28) ? 1 : 0;
    e.step = i32(GetU32(rec + 32));
    memcpy(&e.alpha, rec + 36, 8);
    e.elapsedMs = GetU32(rec + 44);
    e.fadingOut = GetU32(rec + 48) ? 1 : 0;
    e.fadeOutMs = GetU32(rec + 52);
    e.erasePending = 0;
    if (!e.active) continue;
    const EffectDefinition* def = DefinitionOf(e);
    if (!def) {
      e.active = 0;
      continue;
    }
    // Must precede the clamp, which would let a NaN through.
    if (!std::isfinite(e.alpha)) e.alpha = 1.0;
    e.alpha = std::clamp(e.alpha, 0.0, 1.0);
    e.step = std::clamp<i32>(e.step, 0, i32(def->mat.stepCount) - 1);
    // The pass length comes from the definition as loaded now, not from the file.
    e.totalMs = SumDurations(def->mat);
    // Puts the start in the past by the time already played: 300 ms played at clock 10000 gives a
    // start of 9700.
    e.startTime = nowMs - e.elapsedMs;
  }
}
