// Every fixed surface slot of the display, named once. Subsystems reach their
// pictures through these names only; a band is a run of slots {first, count}
// that one owner fills frame by frame. The checks at the end keep the bands
// and the single slots apart, so a new name cannot land on a slot already taken.
//
// The chip manager keeps its own 1,024 numbered texture slots; they are a
// separate numbering and are named at the end of this file.
#pragma once

struct SlotRange {
  int first;
  int count;
  constexpr int Last() const { return first + count - 1; }
  constexpr bool Holds(int slot) const { return slot >= first && slot < first + count; }
};

constexpr int kSlotCount = 2048;
constexpr int kSlotBackBuffer = -1;  // accepted wherever a slot number is taken

// ---- Work surfaces made at start-up (sizes in the start-up table) ----
constexpr int kSlotPresent = 0;          // display-size picture of chip frames and the scaler
constexpr int kSlotScreenImage = 1;      // 1280x720: stage, transitions, screens, thumbnails
constexpr int kSlotAdvComposite = 2;     // 1280x224 message layers: the composed window,
constexpr int kSlotAdvText = 3;          //   its text
constexpr int kSlotAdvBase = 4;          //   and the window base under it
constexpr int kSlotNovelComposite = 5;   // 1280x720 novel-mode layers, same roles
constexpr int kSlotNovelText = 6;
constexpr int kSlotNovelBase = 7;
constexpr int kSlotWindowWork = 8;       // message-window show/hide work surface
constexpr int kSlotCaptureFirst = 9;     // 1280x720 capture pair: shown and next
constexpr int kSlotCaptureSecond = 10;
constexpr SlotRange kSlotCapturePair{9, 2};
constexpr int kSlotDepthPicture = 13;

// ---- Plane pictures: plane p's picture at PlanePictureSlot(p), its
// animation frame n (1-100) at that slot + n. Plane 0 is the background;
// a movie of play mode 3 plays into its slot. ----
constexpr int kSlotPlaneFirst = 14;
constexpr int kSlotPlaneStride = 101;
constexpr int kSlotPlaneBands = 7;
constexpr int kSlotBackground = kSlotPlaneFirst;
constexpr SlotRange kSlotPlanePictures{kSlotPlaneFirst, kSlotPlaneStride * kSlotPlaneBands};  // 14-720
constexpr int PlanePictureSlot(int plane) { return kSlotPlaneFirst + kSlotPlaneStride * plane; }

// ---- Overlay dialogs and system screens ----
// Yes/no dialog: frame k (from 1) at 720 + k.
constexpr SlotRange kSlotYesNoFrames{721, 101};
// System menu: frame k at 822 + k; closing releases the whole band.
constexpr SlotRange kSlotSystemMenuFrames{822, 101};
// Full-screen system screens: frame f (from 1) at 922 + f, the composed base
// in its first slot; closing a screen releases the whole band. The screens
// keep their work surfaces inside it (no two of them are open at once).
constexpr SlotRange kSlotScreenFrames{923, 101};
constexpr int kSlotScreenBase = 923;
constexpr int kSlotDictionaryText = 936;    // 1280x720 text layer of the dictionary page
constexpr int kSlotBacklogNameBase = 941;   // the backlog's name plate picture
constexpr int kSlotBacklogText = 942;       // 1005x700 text layer of the backlog
constexpr SlotRange kSlotSaveThumbnails{963, 10};  // entry i (0-9) of the save/load page
constexpr int kSlotKeywordText = 965;       // 1280x720 text layer of the keyword window
constexpr int kSlotSaveLoadText = 973;      // 1280x720 date and time layer of the save/load page
constexpr int kSlotSettingsPreview = 1015;  // 631x537 text preview of the settings screen

// ---- Message window skin: frame i (from 1) at 1023 + i ----
constexpr SlotRange kSlotSkinFrames{1024, 101};

// ---- Plane work surfaces ----
constexpr int kSlotPlane0Work = 1125;                   // 1280x720: plane 0 before its zoom
constexpr SlotRange kSlotSpriteWork{1126, 6};           // sprite k (0-5) composed with its frames
constexpr int kSlotPlane0Zoom = 1132;                   // 1280x720: plane 0 zoomed
constexpr SlotRange kSlotSpriteTransform{1133, 6};      // sprite k (0-5) scaled or turned

// ---- Timed effect animations: definition d (0-2) has its frames at
// 1139 + 30 d onward ----
constexpr int kSlotEffectFramesPerDefinition = 30;
constexpr int kSlotEffectDefinitions = 3;
constexpr SlotRange kSlotEffectFrames{1139, kSlotEffectFramesPerDefinition * kSlotEffectDefinitions};
constexpr int EffectFirstSlot(int definition) {
  return kSlotEffectFrames.first + kSlotEffectFramesPerDefinition * definition;
}

// ---- Single pictures ----
constexpr int kSlotChatNoise = 1982;       // noise tiled over a chat sprite
constexpr int kSlotChatWindow = 1983;      // 272x288 chat window picture
constexpr int kSlotWeatherSakuraL = 1997;  // weather particles, loaded at start-up
constexpr int kSlotWeatherSakuraM = 1998;
constexpr int kSlotWeatherSakuraS = 1999;
constexpr int kSlotChoiceChosen = 2000;    // choice window: the chosen row while it fades
constexpr int kSlotWeatherRain3 = 2001;
constexpr int kSlotDarkFill = 2002;        // 1280x720 filled with 0x402000
constexpr int kSlotDarkFillPartner = 2003;
constexpr int kSlotWeatherLight = 2004;
constexpr int kSlotTranslucentBox = 2005;  // temporary surface of the translucent box
constexpr int kSlotSparkle = 2006;         // fairy sparkle picture
constexpr int kSlotWeatherSun = 2007;
constexpr int kSlotClockCaption = 2010;
constexpr int kSlotChapterCaption = 2011;
constexpr int kSlotTextCursor = 2012;      // text cursor icon of the glyph fades
constexpr int kSlotScreenFrame = 2013;     // 1280x720 screen frame
constexpr int kSlotNovelWindow = 2014;     // the novel window picture
constexpr int kSlotCrossfade = 2015;       // 1280x720 plane-0 crossfade partner
constexpr int kSlotGlyphOutline = 2018;    // temporary surface of the glyph outline
constexpr int kSlotFog = 2019;             // 800x600
constexpr int kSlotTicker = 2020;
constexpr SlotRange kSlotPlaneExtra{2021, 6};  // extra picture of sprite k (0-5)
constexpr int kSlotNewBadge = 2027;        // the "new" badge of the save/load and keyword screens
constexpr int kSlotDialogBackdrop = 2028;  // 1280x720
constexpr int kSlotDialogFilter = 2029;    // dialog backdrop filter picture
constexpr int kSlotChoiceHighlight = 2030; // choice window: highlighted row
constexpr int kSlotChoiceNormal = 2031;    // choice window: normal row
constexpr int kSlotChoiceBox = 2032;       // 576x400: the choice window composed over the screen under it
constexpr int kSlotChoiceText = 2033;      // 576x400: the choices' text
constexpr int kSlotView = 2034;            // view picture; a movie of play mode 4 plays into it
constexpr int kSlotFaceComposed = 2035;    // 172x172 face window over the screen
constexpr int kSlotFacePicture = 2036;     // 172x172 face picture
constexpr int kSlotMovie = 2037;           // surface of a full-screen movie
constexpr int kSlotStageWorkA = 2038;      // blur, tint and zoom work; lives inside one composition
constexpr int kSlotStageWorkB = 2039;      // fade and ".mos" work; lives inside one composition
constexpr int kSlotMenuCapture = 2040;     // 1280x720 screen as last shown; zoom and transition work
constexpr int kSlotOverlay = 2041;         // overlay picture
constexpr int kSlotWeatherRain = 2043;
constexpr int kSlotWeatherRain2 = 2044;
constexpr int kSlotWeatherSnow = 2045;
constexpr int kSlotClickWait = 2046;       // click-wait icon

// ---- Checks ----
namespace slot_table_detail {

// Every fixed range and single slot outside the bands above, in one list.
constexpr SlotRange kAll[] = {
    {kSlotPresent, 1}, {kSlotScreenImage, 1}, {kSlotAdvComposite, 1}, {kSlotAdvText, 1},
    {kSlotAdvBase, 1}, {kSlotNovelComposite, 1}, {kSlotNovelText, 1}, {kSlotNovelBase, 1},
    {kSlotWindowWork, 1}, kSlotCapturePair, {kSlotDepthPicture, 1}, kSlotPlanePictures,
    kSlotYesNoFrames, kSlotSystemMenuFrames, kSlotScreenFrames, kSlotSkinFrames,
    {kSlotPlane0Work, 1}, kSlotSpriteWork, {kSlotPlane0Zoom, 1}, kSlotSpriteTransform,
    kSlotEffectFrames, {kSlotChatNoise, 1}, {kSlotChatWindow, 1}, {kSlotWeatherSakuraL, 1},
    {kSlotWeatherSakuraM, 1}, {kSlotWeatherSakuraS, 1}, {kSlotChoiceChosen, 1},
    {kSlotWeatherRain3, 1}, {kSlotDarkFill, 1}, {kSlotDarkFillPartner, 1},
    {kSlotWeatherLight, 1}, {kSlotTranslucentBox, 1}, {kSlotSparkle, 1}, {kSlotWeatherSun, 1},
    {kSlotClockCaption, 1}, {kSlotChapterCaption, 1}, {kSlotTextCursor, 1},
    {kSlotScreenFrame, 1}, {kSlotNovelWindow, 1}, {kSlotCrossfade, 1}, {kSlotGlyphOutline, 1},
    {kSlotFog, 1}, {kSlotTicker, 1}, kSlotPlaneExtra, {kSlotNewBadge, 1},
    {kSlotDialogBackdrop, 1}, {kSlotDialogFilter, 1}, {kSlotChoiceHighlight, 1},
    {kSlotChoiceNormal, 1}, {kSlotChoiceBox, 1}, {kSlotChoiceText, 1}, {kSlotView, 1},
    {kSlotFaceComposed, 1}, {kSlotFacePicture, 1}, {kSlotMovie, 1}, {kSlotStageWorkA, 1},
    {kSlotStageWorkB, 1}, {kSlotMenuCapture, 1}, {kSlotOverlay, 1}, {kSlotWeatherRain, 1},
    {kSlotWeatherRain2, 1}, {kSlotWeatherSnow, 1}, {kSlotClickWait, 1},
};

constexpr bool AllInTable() {
  for (const SlotRange& r : kAll)
    if (r.count < 1 || r.first < 0 || r.Last() >= kSlotCount) return false;
  return true;
}

constexpr bool NoneOverlap() {
  constexpr int n = int(sizeof kAll / sizeof kAll[0]);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (kAll[i].first <= kAll[j].Last() && kAll[j].first <= kAll[i].Last()) return false;
  return true;
}

constexpr bool Inside(const SlotRange& band, const SlotRange& part) {
  return band.Holds(part.first) && band.Holds(part.Last());
}

}  // namespace slot_table_detail

static_assert(slot_table_detail::AllInTable(), "a fixed slot lies outside 0-2047");
static_assert(slot_table_detail::NoneOverlap(), "two fixed slots or bands overlap");
static_assert(PlanePictureSlot(1) == 115 && PlanePictureSlot(6) == 620);
static_assert(kSlotPlanePictures.Last() + 1 == kSlotYesNoFrames.first);
static_assert(kSlotSystemMenuFrames.Last() + 1 == kSlotScreenFrames.first);
static_assert(kSlotScreenFrames.Last() + 1 == kSlotSkinFrames.first);
static_assert(kSlotSkinFrames.Last() + 1 == kSlotPlane0Work);
static_assert(kSlotPlane0Work + 1 == kSlotSpriteWork.first && kSlotSpriteWork.Last() + 1 == kSlotPlane0Zoom);
static_assert(kSlotPlane0Zoom + 1 == kSlotSpriteTransform.first);
static_assert(kSlotSpriteTransform.Last() + 1 == kSlotEffectFrames.first);
// The screens' own surfaces sit inside the screen band, which closing a screen releases.
static_assert(slot_table_detail::Inside(kSlotScreenFrames, {kSlotScreenBase, 1}));
static_assert(slot_table_detail::Inside(kSlotScreenFrames, {kSlotDictionaryText, 1}));
static_assert(slot_table_detail::Inside(kSlotScreenFrames, {kSlotBacklogNameBase, 1}));
static_assert(slot_table_detail::Inside(kSlotScreenFrames, {kSlotBacklogText, 1}));
static_assert(slot_table_detail::Inside(kSlotScreenFrames, kSlotSaveThumbnails));
static_assert(slot_table_detail::Inside(kSlotScreenFrames, {kSlotKeywordText, 1}));
static_assert(slot_table_detail::Inside(kSlotScreenFrames, {kSlotSaveLoadText, 1}));
static_assert(slot_table_detail::Inside(kSlotScreenFrames, {kSlotSettingsPreview, 1}));

// ---- Chip manager slots (textures, not surface slots) ----
constexpr int kChipSlotCount = 1024;
constexpr int kChipSlotTransitionFrom = 0;  // the old picture of the chip transition
constexpr int kChipSlotTransitionTo = 1;    // the new picture
constexpr int kChipSlotYesNoBox = 1018;     // the box; then yes, no, yes selected, no selected
constexpr int kChipSlotYesNoYes = 1019;
constexpr int kChipSlotYesNoNo = 1020;
constexpr int kChipSlotYesNoYesSelected = 1021;
constexpr int kChipSlotYesNoNoSelected = 1022;
constexpr int kChipSlotYesNoFilter = 1023;  // backdrop filter stretched over the screen
static_assert(kChipSlotYesNoFilter < kChipSlotCount && kChipSlotTransitionTo < kChipSlotYesNoBox);
