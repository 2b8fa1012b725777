/*
 * Turns the live play state into the flat body of a save and back, driven by one table. Each row
 * of kSaveBlocks gives a block's name, offset and size with its writer and an optional check and
 * reader, and compile-time asserts keep the rows contiguous up to kSaveBodyBytes. WriteSaveBody
 * fills the body and then shifts the start times in it. CheckSaveBody judges the bytes, and
 * ReadSaveBody copies them over the live records without judging them, so the check has to come
 * first. What has no reader, such as the movie position, is left for the caller to take from the
 * body.
 */
#include "screens/save_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "message/backlog.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/files/byte_order.h"
#include "platform/files/plain_name.h"
#include "platform/host/sjis.h"
#include "platform/movie/movie_player.h"
#include "screens/system_data.h"
#include "state/system_ui_flags.h"
#include "platform/host/host_clock.h"
#include "script/stage/crosshairs.h"
#include "script/stage/effect_manager.h"
#include "script/stage/fog.h"
#include "script/stage/depth_picture.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/ticker.h"
#include "script/stage/transitions.h"
#include "script/stage/weather.h"
#include "script/stage/stage_waits.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

// Owner records are copied as their memory images: their layouts are fixed
// by their own static_asserts, and on a little-endian machine the image of a
// record of fixed-width fields is its field-by-field encoding.
static_assert(std::endian::native == std::endian::little);

namespace {

// The search is bounded by size, so it can run on unchecked bytes before they are handed to
// anything that reads up to a terminator.
bool HasNul(const u8* p, size_t size) { return std::memchr(p, 0, size) != nullptr; }

// ---- Owner records copied whole ----

template <auto& Obj>
void CopyOut(u8* out) {
  // The object is a template argument, so each instance is a plain function that fits the table's
  // writer column. An array such as MovieName is copied whole, because sizeof sees the array and
  // not a pointer.
  std::memcpy(out, &Obj, sizeof Obj);
}
template <auto& Obj>
void CopyIn(const u8* in) {
  // Nothing is examined here: the live record takes whatever the bytes hold, so the block's check
  // has to run before.
  std::memcpy(&Obj, in, sizeof Obj);
}

// A block that holds one owner record. read defaults to a plain copy; records
// with pointer placeholders pass their own to zero them.
template <auto& Obj, u32 Size>
constexpr SaveBlock Record(const char* name, u32 offset, const char* (*check)(const u8*) = nullptr,
                           void (*read)(const u8*) = &CopyIn<Obj>) {
  using T = std::remove_cvref_t<decltype(Obj)>;
  // The size is written out by hand in the table. When a record grows, this assert fails at its
  // own row, before a save with a different layout can be written.
  static_assert(sizeof(T) == Size, "the record's size is the block's size");
  // Copying an object through memcpy is only valid for trivially copyable types.
  static_assert(std::is_trivially_copyable_v<T>);
  return SaveBlock{name, offset, Size, &CopyOut<Obj>, check, read};
}

// The music record: volume 0-10 and a plain file name.
const char* CheckBgmRecord(const u8* in) {
  // The volume is compared unsigned, so a negative number reads as a huge one and is refused. The
  // name fills the rest of the record: 12 + 260 = 272 bytes.
  if (GetU32(in + 8) > 10) return "music volume out of range";
  return IsPlainSaveName(in + 12, 260) ? nullptr : "music name not plain";
}

// The five sound-effect channels: volume 0-10, pan -1000..1000, plain names.
const char* CheckSeChannels(const u8* in) {
  // Each channel takes 52 bytes, so channel 4 starts at byte 208 and its name, at 32 with 20
  // bytes, ends the block at 260.
  for (int c = 0; c < 5; ++c) {
    const u8* ch = in + 52 * c;
    if (GetU32(ch + 20) > 10) return "sound-effect volume out of range";
    // The pan is converted to signed before the test, since its lower half is negative.
    i32 pan = i32(GetU32(ch + 24));
    if (pan < -1000 || pan > 1000) return "sound-effect pan out of range";
    if (!IsPlainSaveName(ch + 32, 20)) return "sound-effect name not plain";
  }
  return nullptr;
}

// ---- Header ----

u32 StampToWrite;
// Writers receive only their output pointer, so WriteSaveBody leaves the stamp and the reference
// time in these two variables before it runs the table. They are shared by the whole file, so two
// bodies must not be written at the same time.
u32 ReferenceTimeToWrite;

void WriteStamp(u8* out) { PutU32(out, StampToWrite); }

constexpr u32 kScriptNameField = kSavedScriptNameBytes;
void WriteScriptName(u8* out) {
  // SaveGame refuses a name longer than the field, so this never cuts one.
  size_t n = strnlen(ScriptState.name, kScriptNameField - 1);
  // The terminator is not copied: WriteSaveBody has zeroed the body, and at most one byte less
  // than the field is written, so a 0 always follows the name.
  std::memcpy(out, ScriptState.name, n);
}
const char* CheckScriptName(const u8* in) {
  // This test has to come first, because the name is passed on as a C string.
  if (!HasNul(in, kScriptNameField)) return "script name without its end";
  if (!IsValidScriptName(reinterpret_cast<const char*>(in))) return "script name not a plain name";
  return nullptr;
}
void WriteScriptOffset(u8* out) { PutU32(out, ScriptState.ip); }

const char* CheckCallStack(const u8* in) {
  // The depth is the first word of the block and is limited before the loop uses it, which keeps
  // the frame reads inside the record. A depth equal to kMaxCallDepth passes. Frames at or above
  // the depth are not looked at.
  u32 depth = GetU32(in);
  if (depth > kMaxCallDepth) return "call stack deeper than 8";
  for (u32 i = 0; i < depth; ++i) {
    const u8* frame = in + offsetof(ScriptCallStackBlock, frame) + i * sizeof(ScriptCallFrame);
    const u8* name = frame + offsetof(ScriptCallFrame, name);
    if (!HasNul(name, kScriptNameBytes) || !IsValidScriptName(reinterpret_cast<const char*>(name)))
      return "call stack names no script";
  }
  return nullptr;
}

// This is the one word of MessageWindowState that goes into the body.
void WriteNovelAtShow(u8* out) { PutU32(out, MessageWindowState.novelAtShow); }
void ReadNovelAtShow(const u8* in) { MessageWindowState.novelAtShow = GetU32(in); }

// ---- Message ----

const char* CheckMessage(const u8* in) {
  // The block starts at offset 257, which is not a multiple of 4, so the fields are read from an
  // aligned copy.
  MessageStateBlock m;
  std::memcpy(&m, in, sizeof m);
  if (m.SceneNumber >= u32(kReadFlagScenes)) return "message scene out of range";
  // Read flags are kept as bits, eight messages to a byte, so the first id refused is eight times
  // the bytes of a scene.
  if (m.messageId >= u32(kReadFlagBytesPerScene * 8)) return "message id out of range";
  if (m.RubyTable.count > u32(kRubyEntries)) return "more than 20 ruby entries";
  // All entries of the table are checked, not just the first count of them.
  for (const RubyEntry& r : m.RubyTable.entries) {
    if (!HasNul(reinterpret_cast<const u8*>(r.ruby), kRubyBytes)) return "ruby without its end";
    if (r.position >= u32(kMessageBytes) || r.baseBytes >= u32(kMessageBytes)) return "ruby outside the text";
  }
  if (!HasNul(reinterpret_cast<const u8*>(m.name), kMessageBytes)) return "speaker name without its end";
  if (!HasNul(reinterpret_cast<const u8*>(m.text), kMessageBytes)) return "message text without its end";
  // The typing positions must lie inside the buffer, so kMessageBytes itself is refused. linkCount
  // is a count and may reach it.
  if (m.charsShown >= u32(kMessageBytes) || m.bytesInLine >= u32(kMessageBytes)) return "typing position out of range";
  if (m.linkCount > u32(kMessageBytes)) return "link count out of range";
  for (int i = 0; i < 3; ++i)
    if (m.align[i] > 2 || m.lineLens[i] >= u32(kMessageBytes)) return "message line out of range";
  // Besides the positions inside the text, -1 is accepted.
  if (m.waitSourcePos < -1 || m.waitSourcePos >= kMessageBytes) return "message wait position out of range";
  return nullptr;
}

// The choice, backlog and click-map records are checked by their owners, on
// copies: the body's bytes sit at any alignment.
const char* CheckChoiceMenu(const u8* in) {
  ChoiceMenuBlock c;
  std::memcpy(&c, in, sizeof c);
  return ValidateChoiceMenu(c) ? nullptr : "choice menu out of range";
}
void ReadChoiceMenu(const u8* in) {
  std::memcpy(&ChoiceMenu, in, sizeof ChoiceMenu);
  // The loaded scene's screen holds no box yet.
  ChoiceMenu.redrawBox = ChoiceMenu.redrawMessage = 1;
}

const char* CheckBacklog(const u8* in) {
  // A full backlog has a count of 256, which passes, while the write index is a position and must
  // stay within 0 to 255. The record is read in place, since a local copy would put 1122316 bytes
  // on the stack.
  if (GetU32(in + offsetof(BacklogBlock, count)) > u32(kBacklogEntries)) return "backlog count above 256";
  if (GetU32(in + offsetof(BacklogBlock, writeIndex)) >= u32(kBacklogEntries)) return "backlog write index out of range";
  return ValidateBacklogBytes(in) ? nullptr : "backlog entry out of range";
}
void ReadBacklog(const u8* in) {
  std::memcpy(&Backlog, in, sizeof Backlog);
  Backlog.screenOpen = 0;  // a load opens no screen
}

const char* CheckClickMap(const u8* in) {
  ClickMapBlock m;
  std::memcpy(&m, in, sizeof m);
  if (!ValidateClickMap(m)) return "click map out of range";
  return IsPlainSaveName(in + offsetof(ClickMapBlock, fileName), kClickMapFileNameBytes) ? nullptr
                                                                                          : "click map name not plain";
}
// The mask comes back in the scene's rebuild, from the table the record names.
void ReadClickMap(const u8* in) {
  std::memcpy(&ClickMap, in, sizeof ClickMap);
  ClickMap.maskBlockPointer = ClickMap.maskPlanePointer = 0;
}

// ---- Stage ----

void WriteToneModes(u8* out) {
  // Each sprite plane takes 4 bytes, so the loop's length and the 24 bytes in the table row have
  // to change together.
  for (int i = 0; i < kSpritePlaneCount; ++i) PutU32(out + 4 * i, PlaneToneModes[i]);
}
void ReadToneModes(const u8* in) {
  for (int i = 0; i < kSpritePlaneCount; ++i) PlaneToneModes[i] = GetU32(in + 4 * i);
}

template <int P>
void WritePlane(u8* out) {
  std::memcpy(out, &StagePlanes[P], sizeof(StagePlane));
}
template <int P>
void ReadPlane(const u8* in) {
  StagePlane& p = StagePlanes[P];
  std::memcpy(&p, in, sizeof p);
  // The mask addresses belong to the run that made the save. They are zeroed so that nothing uses
  // or frees them after a load.
  p.alphaRaw = p.alphaPlane = p.transformAlphaRaw = p.transformAlphaPlane = 0;
}
const char* CheckPlane(const u8* in) {
  if (!IsPlainSaveName(in + offsetof(StagePlane, name), 16)) return "plane picture name not plain";
  u32 filterKind = GetU32(in + offsetof(StagePlane, filterKind));
  if (filterKind > 1) return "plane filter out of range";
  return nullptr;
}
template <int P>
constexpr SaveBlock PlaneRow(const char* name, u32 offset) {
  // The plane number is a template argument because the table holds plain function pointers, which
  // cannot carry an index. A plane number out of range fails to build.
  static_assert(P >= 0 && P < kPlaneCount);
  return SaveBlock{name, offset, sizeof(StagePlane), &WritePlane<P>, &CheckPlane, &ReadPlane<P>};
}
constexpr u32 kPlaneAnimBytes = sizeof(PlaneAnimBlock);
static_assert(kPlaneAnimBytes == 126832);
// The distance from one plane to the next in the body: 336 + 126832 = 127168 bytes. Plane 1
// therefore starts at 22521 + 127168 = 149689, and after seven planes the next block, ViewState,
// starts at 912697.
constexpr u32 kPlaneRowBytes = sizeof(StagePlane) + kPlaneAnimBytes;

// A plane's animation block. A mouth that moves with a voice is saved still:
// the load starts no voice, and a mouth moving without one would look wrong.
template <int P>
void WritePlaneAnim(u8* out) {
  // The patches below are made in the saved copy only, so the mouth on the screen goes on moving
  // after the save.
  std::memcpy(out, &PlaneAnims[P], sizeof(PlaneAnimBlock));
  for (const LipSyncRecord& r : LipSync) {
    // A lip-sync record counts when it is active, has started and names this plane. The bound on
    // sequence keeps the two stores inside the states array.
    if (!r.active || !r.started || r.plane != u32(P) || r.sequence >= u32(kAnimSequences)) continue;
    u8* state = out + offsetof(PlaneAnimBlock, states) + r.sequence * sizeof(AnimSequenceState);
    // A sequence saved still can end no wait either.
    PutU32(state + offsetof(AnimSequenceState, active), 0);
    PutU32(state + offsetof(AnimSequenceState, running), 0);
  }
}
template <int P>
void ReadPlaneAnim(const u8* in) {
  std::memcpy(&PlaneAnims[P], in, sizeof(PlaneAnimBlock));
}
const char* CheckPlaneAnim(const u8* in) {
  if (!IsPlainSaveName(in + offsetof(PlaneAnimBlock, name), 16)) return "animation picture name not plain";
  for (int s = 0; s < kAnimSequences; ++s) {
    AnimSequenceState st;
    std::memcpy(&st, in + offsetof(PlaneAnimBlock, states) + s * sizeof st, sizeof st);
    // frameCount is a count and may equal kAnimEntries, while currentFrame is an index and may
    // not. The fade test further down is negated as a whole so that a NaN, which fails both
    // comparisons, is refused too.
    if (st.frameCount > u32(kAnimEntries) || st.currentFrame >= u32(kAnimEntries))
      return "animation entry out of range";
    // The crossfade becomes a blend level: it must be a fraction.
    if (!(st.fade >= 0.0 && st.fade <= 1.0)) return "animation fade out of range";
    // The script waits while a sequence runs, and only the tick of an active
    // sequence that is to end clears it: any other would hold the story for ever.
    const u32 loops = GetU32(in + offsetof(PlaneAnimBlock, sequences) + s * sizeof(AnimSequence));
    // With running, active and loops set and stopRequested 0, the sequence would repeat without
    // end and is refused. The same state with stopRequested set passes, as does a sequence with
    // loops 0.
    if (st.running && (!st.active || (loops && !st.stopRequested))) return "animation waited for that never ends";
  }
  return nullptr;
}
template <int P>
constexpr SaveBlock PlaneAnimRow(const char* name, u32 offset) {
  static_assert(P >= 0 && P < kPlaneCount);
  return SaveBlock{name, offset, kPlaneAnimBytes, &WritePlaneAnim<P>, &CheckPlaneAnim, &ReadPlaneAnim<P>};
}

void ReadView(const u8* in) {
  std::memcpy(&ViewState, in, sizeof ViewState);
  ViewState.maskBlock = ViewState.maskPlane = 0;
}
const char* CheckView(const u8* in) {
  return IsPlainSaveName(in + offsetof(ViewStateBlock, name), 16) ? nullptr : "view picture name not plain";
}

void ReadFace(const u8* in) {
  std::memcpy(&FaceWindow, in, sizeof FaceWindow);
  FaceWindow.maskPointer = FaceWindow.alignedMaskPointer = 0;
}
const char* CheckFace(const u8* in) {
  return IsPlainSaveName(in + offsetof(FaceWindowBlock, name), 16) ? nullptr : "face picture name not plain";
}

const char* CheckScreenEffect(const u8* in) {
  // The kind is read as signed, and 0 to 8 are accepted.
  i32 kind = i32(GetU32(in + offsetof(ScreenEffectStateBlock, kind)));
  return kind < 0 || kind > 8 ? "screen effect kind out of range" : nullptr;
}
void ReadScreenEffect(const u8* in) {
  std::memcpy(&ScreenEffectState, in, sizeof ScreenEffectState);
  // The check before the load covers only the kind. This call works on the live record, so it has
  // to follow the copy.
  CheckScreenEffectState();
}
void ReadScreenTint(const u8* in) {
  std::memcpy(&ScreenTintState, in, sizeof ScreenTintState);
  // The tint has no check in the table. An alpha that is too large is brought down here instead of
  // refusing the save: 300 becomes 255.
  ScreenTintState.alpha = std::min<u32>(ScreenTintState.alpha, 255);
}

void WriteScaleAnchor(u8* out) { PutU32(out, PlaneScaleAnchor); }
void ReadScaleAnchor(const u8* in) { PlaneScaleAnchor = GetU32(in); }

void WriteCentres(u8* out) {
  // Writer and reader must list the points in the same order, 8 bytes each, x before y.
  // ZoomTarget, the third, takes bytes 16 to 23.
  const Point* points[3] = {&PlaneScaleCentre, &ZoomCentre, &ZoomTarget};
  for (int i = 0; i < 3; ++i) {
    PutU32(out + 8 * i, u32(points[i]->x));
    PutU32(out + 8 * i + 4, u32(points[i]->y));
  }
}
void ReadCentres(const u8* in) {
  Point* points[3] = {&PlaneScaleCentre, &ZoomCentre, &ZoomTarget};
  for (int i = 0; i < 3; ++i) {
    points[i]->x = i32(GetU32(in + 8 * i));
    points[i]->y = i32(GetU32(in + 8 * i + 4));
  }
}

void WriteMovieMode(u8* out) { PutU32(out, MoviePlayMode); }
void ReadMovieMode(const u8* in) { MoviePlayMode = GetU32(in); }
// Mode 0 means no movie, and 4 is the highest that passes. Only the mode is restored by
// ReadMovieMode; no movie is opened there.
const char* CheckMovieMode(const u8* in) { return GetU32(in) > 4 ? "movie play mode out of range" : nullptr; }

// Where the looping movie was; the load opens it there again.
void WriteMoviePosition(u8* out) {
  // The 64-bit time is stored as two words, low word first, and SaveBodyMoviePosition joins them
  // again. The table has no reader for it.
  const u64 t = u64(GetMovieTime());
  PutU32(out, u32(t));
  PutU32(out + 4, u32(t >> 32));
}
const char* CheckMovieName(const u8* in) {
  return IsPlainSaveName(in, kMovieNameBytes) ? nullptr : "movie name not plain";
}

void ReadDepthPicture(const u8* in) {
  std::memcpy(&DepthPicture, in, sizeof DepthPicture);
  DepthPicture.maskRaw = DepthPicture.maskPlane = 0;
}
const char* CheckDepthPicture(const u8* in) {
  // A depth of -1 is valid, so the word has to be read as signed.
  i32 depth = i32(GetU32(in + offsetof(DepthPictureBlock, depth)));
  if (depth < -1 || depth > 6) return "depth picture depth out of range";
  return IsPlainSaveName(in + offsetof(DepthPictureBlock, name), sizeof DepthPicture.name)
             ? nullptr
             : "depth picture name not plain";
}

void WriteSlotPlayTime(u8* out) { PutU32(out, PlayTime.slotMs); }
void ReadSlotPlayTime(const u8* in) { PlayTime.slotMs = GetU32(in); }

// Effects A and B: their first five words and the time they had run, so that
// a load restarts them where they were.
template <auto& Effect>
void WriteEffect(u8* out) {
  // ReadEffect takes these words back by position, so the order here is part of the save's layout.
  const u32 words[5] = {Effect.easing, Effect.delayPending, Effect.on, Effect.keepWindow, Effect.delayMs};
  for (int i = 0; i < 5; ++i) PutU32(out + 4 * i, words[i]);
  // The clock differs in the run that loads, so the elapsed time is saved and not the start. With
  // a reference time of 10000 and a start of 9400, 600 is written. Unsigned subtraction stays
  // correct when the clock wraps between the two.
  PutU32(out + 20, Effect.on ? ReferenceTimeToWrite - Effect.startTime : 0);
}
template <auto& Effect>
void ReadEffect(const u8* in) {
  Effect.easing = GetU32(in);
  Effect.delayPending = GetU32(in + 4);
  Effect.on = GetU32(in + 8);
  Effect.keepWindow = GetU32(in + 12);
  Effect.delayMs = GetU32(in + 16);
  Effect.startTime = 0;  // the load restarts a running effect from the saved elapsed time
}
const char* CheckEffect(const u8* in) { return GetU32(in) > 2 ? "effect easing out of range" : nullptr; }
// The elapsed time takes the place of startTime, directly after the five words.
static_assert(offsetof(PlaneEffectStateBlock, startTime) == 20);

void WriteExtras(u8* out) { std::memcpy(out, PlaneExtras, sizeof PlaneExtras); }
void ReadExtras(const u8* in) {
  std::memcpy(PlaneExtras, in, sizeof PlaneExtras);
  // The saved mask addresses are dropped for each extra, as for the planes.
  for (PlaneExtra& e : PlaneExtras) e.maskRaw = e.maskPlane = 0;
}
const char* CheckExtras(const u8* in) {
  for (int i = 0; i < kSpritePlaneCount; ++i)
    if (!IsPlainSaveName(in + i * sizeof(PlaneExtra) + offsetof(PlaneExtra, name), 16))
      return "extra picture name not plain";
  return nullptr;
}

void ReadOverlay(const u8* in) {
  std::memcpy(&OverlayPicture, in, sizeof OverlayPicture);
  OverlayPicture.maskRaw = OverlayPicture.maskPlane = 0;
}
const char* CheckOverlay(const u8* in) {
  return IsPlainSaveName(in + offsetof(OverlayPictureBlock, name), 16) ? nullptr : "overlay picture name not plain";
}

void ReadRuleMask(const u8* in) {
  std::memcpy(&TransitionRuleMask, in, sizeof TransitionRuleMask);
  TransitionRuleMask.maskRaw = TransitionRuleMask.maskPlane = 0;
}
const char* CheckRuleMask(const u8* in) {
  return IsPlainSaveName(in + offsetof(TransitionRuleMaskBlock, name), 16) ? nullptr : "rule mask name not plain";
}

// The effect animations: instances measured at the save's reference time,
// restarted at the clock of the load.
void WriteEffectManager(u8* out) { SaveEffects(out, ReferenceTimeToWrite); }
void ReadEffectManager(const u8* in) { LoadEffects(in, HostTimeMs()); }

// The weather: every number in range for its tables, a plain filter name.
const char* CheckWeather(const u8* in) {
  // The weather's own message is passed on when its numbers fail; the filter name is looked at
  // only after they pass.
  if (const char* why = CheckWeatherStateBytes(in)) return why;
  return IsPlainSaveName(in + offsetof(WeatherStateBlock, filterName), kWeatherFilterNameBytes)
             ? nullptr
             : "weather filter name not plain";
}

// ---- Script state ----

void WriteMenusDisabled(u8* out) { PutU32(out, SystemUiFlags.MenusDisabled); }
void ReadMenusDisabled(const u8* in) { SystemUiFlags.MenusDisabled = GetU32(in); }

void WriteLocals(u8* out) {
  // Each variable takes two bytes, low byte first: 0x1234 is stored as 0x34, 0x12.
  for (int i = 0; i < kLocalVariableCount; ++i) {
    out[2 * i] = u8(ScriptVariables[i]);
    out[2 * i + 1] = u8(ScriptVariables[i] >> 8);
  }
}
void ReadLocals(const u8* in) {
  for (int i = 0; i < kLocalVariableCount; ++i) ScriptVariables[i] = u16(in[2 * i] | in[2 * i + 1] << 8);
}

// The live buffer has one byte more than the saved field. A title that fills all 68 bytes is saved
// without a terminator, and the reader zeroes the buffer first so that its last byte ends the
// string.
static_assert(kChapterTitleBytes == kSaveChapterTitleBytes + 1);
void WriteChapterTitle(u8* out) { std::memcpy(out, ChapterTitle, kSaveChapterTitleBytes); }
void ReadChapterTitle(const u8* in) {
  std::memset(ChapterTitle, 0, sizeof ChapterTitle);
  std::memcpy(ChapterTitle, in, kSaveChapterTitleBytes);
}

}  // namespace

// clang-format off
// Name, offset, size and the record's writer, check and reader.
constexpr SaveBlock kSaveBlocks[] = {
  {"Stamp",              0,       4,   &WriteStamp,        nullptr,           nullptr},
  {"ScriptName",         4,       17,  &WriteScriptName,   &CheckScriptName,  nullptr},
  {"ScriptOffset",       21,      4,   &WriteScriptOffset, nullptr,           nullptr},
  Record<ScriptCallStack, 228>("ScriptCallStack", 25, &CheckCallStack),
  {"NovelAtShow",        253,     4,   &WriteNovelAtShow,  nullptr,           &ReadNovelAtShow},
  Record<MessageState, 15388>("MessageState", 257, &CheckMessage),
  Record<ChoiceMenu, 6580>("ChoiceMenu", 15645, &CheckChoiceMenu, &ReadChoiceMenu),
  Record<BgmState, 272>("BgmState", 22225, &CheckBgmRecord),
  {"PlaneToneModes",     22497,   24,  &WriteToneModes,    nullptr,           &ReadToneModes},
  PlaneRow<0>("StagePlane0", 22521),                         PlaneAnimRow<0>("PlaneAnim0", 22521 + 336),
  PlaneRow<1>("StagePlane1", 22521 + 1 * kPlaneRowBytes), PlaneAnimRow<1>("PlaneAnim1", 22521 + 1 * kPlaneRowBytes + 336),
  PlaneRow<2>("StagePlane2", 22521 + 2 * kPlaneRowBytes), PlaneAnimRow<2>("PlaneAnim2", 22521 + 2 * kPlaneRowBytes + 336),
  PlaneRow<3>("StagePlane3", 22521 + 3 * kPlaneRowBytes), PlaneAnimRow<3>("PlaneAnim3", 22521 + 3 * kPlaneRowBytes + 336),
  PlaneRow<4>("StagePlane4", 22521 + 4 * kPlaneRowBytes), PlaneAnimRow<4>("PlaneAnim4", 22521 + 4 * kPlaneRowBytes + 336),
  PlaneRow<5>("StagePlane5", 22521 + 5 * kPlaneRowBytes), PlaneAnimRow<5>("PlaneAnim5", 22521 + 5 * kPlaneRowBytes + 336),
  PlaneRow<6>("StagePlane6", 22521 + 6 * kPlaneRowBytes), PlaneAnimRow<6>("PlaneAnim6", 22521 + 6 * kPlaneRowBytes + 336),
  Record<ViewState, 172>("ViewState", 912697, &CheckView, &ReadView),
  Record<ScriptSeChannels, 260>("ScriptSeChannels", 912869, &CheckSeChannels),
  Record<TransitionRuleMask, 28>("ScriptRuleMask", 913129, &CheckRuleMask, &ReadRuleMask),
  Record<WeatherState, 9312>("WeatherState", 913157, &CheckWeather, &ReadWeatherStateBytes),
  Record<TransitionPlaneHold, 28>("TransitionPlaneHold", 922469),
  Record<Backlog, 1122316>("Backlog", 922497, &CheckBacklog, &ReadBacklog),
  Record<ClickMap, 1476>("ClickMap", 2044813, &CheckClickMap, &ReadClickMap),
  Record<OverlayPicture, 76>("OverlayPicture", 2046289, &CheckOverlay, &ReadOverlay),
  Record<FaceWindow, 32>("FaceWindow", 2046365, &CheckFace, &ReadFace),
  Record<ScreenEffectState, 1060>("ScreenEffectState", 2046397, &CheckScreenEffect, &ReadScreenEffect),
  {"PlaneScaleAnchor",   2047457, 4,   &WriteScaleAnchor,  nullptr,           &ReadScaleAnchor},
  Record<ScreenTintState, 28>("ScreenTintState", 2047461, nullptr, &ReadScreenTint),
  {"Centres",            2047489, 24,  &WriteCentres,      nullptr,           &ReadCentres},
  Record<NovelPageState, 32>("NovelPageState", 2047513),
  {"MoviePlayMode",      2047545, 4,   &WriteMovieMode,    &CheckMovieMode,   &ReadMovieMode},
  {"MoviePosition",      2047549, 8,   &WriteMoviePosition, nullptr,         nullptr},
  Record<MovieName, 13>("MovieName", 2047557, &CheckMovieName),
  Record<DepthPicture, 36>("DepthPicture", 2047570, &CheckDepthPicture, &ReadDepthPicture),
  {"SlotPlayTime",       2047606, 4,   &WriteSlotPlayTime, nullptr,           &ReadSlotPlayTime},
  {"Crosshairs",         2047610, 96,  &SaveCrosshairs,    nullptr,           &LoadCrosshairs},
  {"EffectA",            2047706, 24,  &WriteEffect<PlaneMotionState>, &CheckEffect, &ReadEffect<PlaneMotionState>},
  {"EffectB",            2047730, 24,  &WriteEffect<PlaneTweenState>,  &CheckEffect, &ReadEffect<PlaneTweenState>},
  {"PlaneExtras",        2047754, 264, &WriteExtras,       &CheckExtras,      &ReadExtras},
  {"EffectManager",      2048018, 1011, &WriteEffectManager, &CheckEffectsBlock, &ReadEffectManager},
  {"Ticker",             2049029, 296, &SaveTicker,        &CheckTickerBlock, &LoadTicker},
  {"Fog",                2049325, kFogBlockBytes, &WriteFogBlock, &CheckFogBlock, &ReadFogBlock},
  {"MenusDisabled",      2049361, 4,   &WriteMenusDisabled, nullptr,          &ReadMenusDisabled},
  {"LocalVariables",     2049365, 2000, &WriteLocals,      nullptr,           &ReadLocals},
  {"ChapterTitle",       2051365, 68,  &WriteChapterTitle, nullptr,           &ReadChapterTitle},
};
// clang-format on
constexpr int kSaveBlockCount = sizeof kSaveBlocks / sizeof kSaveBlocks[0];

namespace {
// Every block starts where the one before it ends, and the last ends the body.
constexpr bool BlocksTileTheBody() {
  // The running end must equal the next offset: Stamp ends at 0 + 4, ScriptName at 4 + 17 = 21,
  // and ScriptOffset at 25, where ScriptCallStack begins. A gap, an overlap, an empty block or
  // rows out of order all fail the build.
  u32 at = 0;
  for (const SaveBlock& b : kSaveBlocks) {
    if (b.offset != at || b.size == 0) return false;
    at += b.size;
  }
  return at == kSaveBodyBytes;
}
static_assert(BlocksTileTheBody());
// These rows give their sizes as bare numbers without going through Record, so the sizes are
// compared with their sources here.
static_assert(sizeof(PlaneExtras) == 264);
static_assert(kCrosshairSaveBytes == 96 && kEffectSaveBytes == 1011 && kTickerSaveBytes == 296);
static_assert(sizeof(ScriptVariables[0]) * kLocalVariableCount == 2000);
}  // namespace

namespace {
// Where a constant is required, a misspelt name reaches the throw, which is not allowed in
// constant evaluation, and the build stops.
constexpr u32 BlockAt(std::string_view name) {
  for (const SaveBlock& b : kSaveBlocks)
    if (name == b.name) return b.offset;
  throw "no such block";
}
constexpr int BlockIndex(std::string_view name) {
  for (int i = 0; i < kSaveBlockCount; ++i)
    if (name == kSaveBlocks[i].name) return i;
  throw "no such block";
}
static_assert(BlockAt("StagePlane0") + sizeof(StagePlane) == BlockAt("PlaneAnim0"));
// Plane and animation rows alternate in the table, so the animation row of plane p lies 2 * p rows
// after that of plane 0. CheckWaitsAcrossBlocks relies on this.
static_assert(BlockIndex("PlaneAnim0") + 2 == BlockIndex("PlaneAnim1"));
// The positions published as constants for the stamp, the script name and the script offset must
// agree with the table.
static_assert(BlockAt("Stamp") == kSaveStampAt && BlockAt("ScriptName") == kSaveScriptNameAt);
static_assert(BlockAt("ScriptOffset") == kSaveScriptOffsetAt);
static_assert(BlockAt("ChapterTitle") + kSaveChapterTitleBytes == kSaveBodyBytes);
}  // namespace

const SaveBlock* FindSaveBlock(const char* name) {
  // The name must match exactly. The result points into the constant table, so it stays valid and
  // is not to be freed; an unknown name gives null.
  for (const SaveBlock& b : kSaveBlocks)
    if (std::strcmp(b.name, name) == 0) return &b;
  return nullptr;
}

// The body must have room for kSaveBodyBytes. The start times are moved last, once their blocks
// are written: with a stamp of 5000 and a reference time of 3000, a tween started at 2500 is saved
// as started at 4500, so it has still run 500 at the stamp.
void WriteSaveBody(u8* body, u32 stamp, u32 referenceMs) {
  StampToWrite = stamp;
  ReferenceTimeToWrite = referenceMs;
  // Writers may fill less than their field, as WriteScriptName does, and the zeroes stand for the
  // rest.
  std::memset(body, 0, kSaveBodyBytes);
  for (const SaveBlock& b : kSaveBlocks)
    if (b.write) b.write(body + b.offset);
  // Saved from a screen that holds the game clock: the time it has been open
  // does not count as time gone by.
  MoveSavedStartTimes(body, stamp - referenceMs);
}

namespace {
// Waits that one block holds for what another keeps: an animation ticks only
// while its plane is present.
const char* CheckWaitsAcrossBlocks(const u8* body, const char** failedBlock) {
  for (int p = 0; p < kPlaneCount; ++p) {
    const u8* row = body + BlockAt("StagePlane0") + u32(p) * kPlaneRowBytes;
    // On a plane that is present the sequences can tick and end their own waits, so only absent
    // planes are searched.
    if (GetU32(row + offsetof(StagePlane, present))) continue;
    const u8* states = row + sizeof(StagePlane) + offsetof(PlaneAnimBlock, states);
    for (int s = 0; s < kAnimSequences; ++s)
      if (GetU32(states + s * sizeof(AnimSequenceState) + offsetof(AnimSequenceState, running))) {
        // The failure is reported under the animation block of the same plane: for plane 3 the
        // index moves on by 6 rows, to PlaneAnim3.
        if (failedBlock) *failedBlock = kSaveBlocks[BlockIndex("PlaneAnim0") + 2 * p].name;
        return "animation waited for on a plane not shown";
      }
  }
  return nullptr;
}
}  // namespace

// The first failing block in table order ends the check and gives both the message and the name. A
// null result means that the body passed, and failedBlock is then left as it was. The test across
// blocks comes last, after each block has passed its own.
const char* CheckSaveBody(const u8* body, const char** failedBlock) {
  for (const SaveBlock& b : kSaveBlocks) {
    if (!b.check) continue;
    if (const char* why = b.check(body + b.offset)) {
      if (failedBlock) *failedBlock = b.name;
      return why;
    }
  }
  return CheckWaitsAcrossBlocks(body, failedBlock);
}

// The live records are overwritten in table order, with no way back halfway. Stamp, ScriptName,
// ScriptOffset and MoviePosition have no reader and are passed over.
void ReadSaveBody(const u8* body) {
  for (const SaveBlock& b : kSaveBlocks)
    if (b.read) b.read(body + b.offset);
}

namespace {
// The frame number is not checked here. Callers have to keep it below SaveBodyCallDepth, which
// CheckCallStack limits.
const u8* SavedFrame(const u8* body, u32 frame) {
  return body + BlockAt("ScriptCallStack") + offsetof(ScriptCallStackBlock, frame) + frame * sizeof(ScriptCallFrame);
}
}  // namespace
u32 SaveBodyCallDepth(const u8* body) { return GetU32(body + BlockAt("ScriptCallStack")); }
// The pointer leads into the body itself and is good only as long as the body is kept. The check
// proves a terminator only for frames below the depth.
const char* SaveBodyCallerName(const u8* body, u32 frame) {
  return reinterpret_cast<const char*>(SavedFrame(body, frame) + offsetof(ScriptCallFrame, name));
}
u32 SaveBodyCallReturn(const u8* body, u32 frame) {
  return GetU32(SavedFrame(body, frame) + offsetof(ScriptCallFrame, offset));
}
i64 SaveBodyMoviePosition(const u8* body) {
  constexpr u32 at = BlockAt("MoviePosition");
  return i64(u64(GetU32(body + at)) | u64(GetU32(body + at + 4)) << 32);
}
Point SaveBodyAnimFramePlace(const u8* body, int plane, int frame) {
  // A plane or frame out of range gives the point (0, 0), which a real frame may also have, so the
  // result does not show the difference.
  if (plane < 0 || plane >= kPlaneCount || frame < 0 || frame >= kAnimMaxFrames) return Point{0, 0};
  constexpr u32 anim0 = BlockAt("PlaneAnim0");
  // Confirms that kPlaneRowBytes is the step between animation blocks that the address below uses.
  static_assert(anim0 + kPlaneRowBytes == BlockAt("PlaneAnim1"));
  const u8* record = body + anim0 + u32(plane) * kPlaneRowBytes + offsetof(PlaneAnimBlock, frames) +
                     u32(frame) * sizeof(ZelFrameRecord);
  return Point{i32(GetU32(record + offsetof(ZelFrameRecord, x))), i32(GetU32(record + offsetof(ZelFrameRecord, y)))};
}
namespace {
// The start word of a record at offset start moves only while its word at
// offset on is set.
void MoveRecordStart(u8* body, u32 record, size_t on, size_t start, u32 deltaMs) {
  // Both offsets count from the start of the record. The word is changed in the body, not in the
  // live state, and a stopped record keeps its start as it was.
  u8* at = body + record + start;
  if (GetU32(body + record + on)) PutU32(at, GetU32(at) + deltaMs);
}
}  // namespace

// The same starts that a pause moves; effects A and B and the effect
// animations hold elapsed times, measured at the save's reference time.
void MoveSavedStartTimes(u8* body, u32 deltaMs) {
  constexpr u32 view = BlockAt("ViewState");
  MoveRecordStart(body, view, offsetof(ViewStateBlock, tween1On), offsetof(ViewStateBlock, tween1StartTime), deltaMs);
  MoveRecordStart(body, view, offsetof(ViewStateBlock, tween2On), offsetof(ViewStateBlock, tween2StartTime), deltaMs);
  constexpr u32 overlay = BlockAt("OverlayPicture");
  constexpr u32 slide = overlay + offsetof(OverlayPictureBlock, slide);
  // The slide has its own moving flag, but it counts only while the overlay is on, so both are
  // tested.
  if (GetU32(body + overlay + offsetof(OverlayPictureBlock, on)))
    MoveRecordStart(body, slide, offsetof(OverlaySlide, moving), offsetof(OverlaySlide, startTime), deltaMs);
  constexpr u32 anim0 = BlockAt("PlaneAnim0");
  for (int p = 0; p < kPlaneCount; ++p)
    for (int q = 0; q < kAnimSequences; ++q) {
      const u32 state =
          anim0 + u32(p) * kPlaneRowBytes + u32(offsetof(PlaneAnimBlock, states) + q * sizeof(AnimSequenceState));
      using Seq = AnimSequenceState;
      // Each sequence of each plane is moved by its own active flag. A mouth that WritePlaneAnim
      // saved still is inactive by now, so its start stays.
      MoveRecordStart(body, state, offsetof(Seq, active), offsetof(Seq, startTime), deltaMs);
    }
  // Sun glare and its kin keep a frame-step phase counter in the first word, not a clock value.
  constexpr u32 weather = BlockAt("WeatherState");
  const u32 kind = GetU32(body + weather + offsetof(WeatherStateBlock, kind));
  // The layers have one start word each, 4 bytes apart, but share the single on flag of the
  // weather.
  for (int layer = FirstWeatherClockLayer(kind); layer < kWeatherLayers; ++layer)
    MoveRecordStart(body, weather, offsetof(WeatherStateBlock, on), offsetof(WeatherStateBlock, spawnTime) + 4 * layer,
                    deltaMs);
}

u32 SaveBodyEffectElapsed(const u8* body, int effect) {
  // Byte 20 is where WriteEffect puts the elapsed time. ReadEffect does not take it over, so a
  // load gets it here to restart the effect. Effect 0 is A; any other number gives B.
  constexpr u32 a = BlockAt("EffectA") + 20, b = BlockAt("EffectB") + 20;
  return GetU32(body + (effect == 0 ? a : b));
}
