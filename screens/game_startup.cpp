#include "screens/game_startup.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>
#include <functional>

#include "platform/files/arc_archive.h"
#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "message/backlog.h"
#include "state/message_state.h"
#include "platform/graphics/chips.h"
#include "platform/graphics/display_device.h"
#include "message/message_window.h"
#include "platform/graphics/glyph_cache.h"
#include "platform/graphics/glyph_fonts.h"
#include "platform/graphics/screen_fit.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_surface.h"
#include "state/display_settings.h"
#include "platform/sound/mixer_watch.h"
#include "message/voices.h"
#include "script/vm/script_sound.h"
#include "state/shell_state.h"
#include "state/user_settings.h"
#include "message/message_commands.h"
#include "message/message_window.h"
#include "platform/graphics/picture_filters.h"
#include "platform/graphics/picture_jobs.h"
#include "screens/config_screen.h"
#include "screens/save_files.h"
#include "screens/backlog_screen.h"
#include "screens/save_load_pictures.h"
#include "screens/save_load_screen.h"
#include "screens/shortcut_menu.h"
#include "screens/system_menu.h"
#include "screens/input_routing.h"
#include "screens/startup_save_name.h"
#include "screens/system_data.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"
#include "screens/yes_no_dialog.h"
#include "state/keyword_flags.h"
#include "script/stage/captions.h"
#include "script/stage/depth_picture.h"
#include "script/stage/effect_manager.h"
#include "screens/keyword_window.h"
#include "screens/tips_file.h"
#include "script/stage/fairy_sparkles.h"
#include "script/stage/fog.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/plane_anim.h"
#include "script/stage/screen_frame.h"
#include "script/stage/ticker.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/stage/transitions.h"
#include "script/stage/weather.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/vm/script_file.h"
#include "script/vm/script_opcodes.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

u32 GameStartupDone;

namespace {
struct WorkSurface {
  int slot, width, height;
};
// Made in this order; the capture pair and the screen image first among the
// full-size ones, as the stage expects them.
constexpr WorkSurface kWorkSurfaces[] = {
    {kSlotScreenImage, 1280, 720},     {kSlotAdvComposite, 1280, 224},   {kSlotAdvText, 1280, 224},
    {kSlotAdvBase, 1280, 224},         {kSlotCaptureFirst, 1280, 720},   {kSlotCaptureSecond, 1280, 720},
    {kSlotFaceComposed, 172, 172},     {kSlotFacePicture, 172, 172},     {kSlotChoiceBox, 576, 400},
    {kSlotChoiceText, 576, 400},   {kSlotPlane0Work, 1280, 720},     {kSlotPlane0Zoom, 1280, 720},
    {kSlotNovelComposite, 1280, 720},  {kSlotNovelText, 1280, 720},      {kSlotNovelBase, 1280, 720},
    {kSlotDialogBackdrop, 1280, 720},  {kSlotCrossfade, 1280, 720},
};
static_assert(sizeof(kWorkSurfaces) / sizeof(kWorkSurfaces[0]) == 17);

struct FixedPicture {
  const char* name;
  int slot;
};
constexpr FixedPicture kWeatherPictures[] = {
    {"snow.zel", kSlotWeatherSnow},         {"rain.zel", kSlotWeatherRain},
    {"rain2.zel", kSlotWeatherRain2},       {"rain3.zel", kSlotWeatherRain3},
    {"sun.zel", kSlotWeatherSun},           {"sakura_l.zel", kSlotWeatherSakuraL},
    {"sakura_m.zel", kSlotWeatherSakuraM},  {"sakura_s.zel", kSlotWeatherSakuraS},
    {"light.zel", kSlotWeatherLight},
};
constexpr const char* kWeatherMaskNames[kWeatherMaskCount] = {"snow.msk",     "rain.msk",     "rain3.msk",
                                                               "sun.msk",      "sakura_l.msk", "sakura_m.msk",
                                                               "sakura_s.msk"};

// Frame 1 of a fixed picture; its stored placement is not kept.
// The start's message is the generic one; the file's name goes to standard
// error so that a player or a packager can tell which file is at fault.
int ReportFixedFailure(const char* what, const char* name) {
  fprintf(stderr, "keltivane: the %s \"%s\" is missing or damaged\n", what, name);
  return 0;
}

// Most of them are first drawn long after the first frame (weather, the
// chat window, the badges): the slot is made now at the picture's size and
// the picture decoded at its first use.
int LoadFixedPicture(const char* name, int slot) {
  if (DeferSlotPicture(slot, ResolveImageArchive(name), name)) return 1;
  return ReportFixedFailure("system picture", name);
}

int ReportSkinFailure() {
  char name[32];
  snprintf(name, sizeof name, "WinBase%u", GameSettings.SimpleWindow);
  return ReportFixedFailure("message window skin", name);
}

// The game's menu is part of every start: without it the player could not
// save, load or leave from the story.
int ReportMenuFailure() { return ReportFixedFailure("system menu", "sysmnu1"); }

// Every fixed mask of the start. They are decoded on the picture-job workers
// while the main thread makes the surfaces and the window skin, and each is
// taken at its own step: a damaged mask stops the start at the same step,
// with the same message, as one decoded in place.
constexpr const char* kOtherFixedMaskNames[] = {"SaveEf.msk",  "novel.msk", "tdfilt.msk",
                                                "clkwait.msk", "new.msk",   "fog.msk", "chatwnd.msk"};
constexpr int kPrefetchedMasks = kWeatherMaskCount + int(sizeof kOtherFixedMaskNames / sizeof kOtherFixedMaskNames[0]);

struct PrefetchedMask {
  const char* name;
  MaskBuffer mask;   // owned by the job until it is waited for
  const char* archive;
  bool ok;
  int ticket;
  bool pending;      // started and not yet taken or dropped
};
PrefetchedMask Prefetched[kPrefetchedMasks];

void StartMaskPrefetch() {
  int n = 0;
  for (const char* name : kWeatherMaskNames) Prefetched[n++].name = name;
  for (const char* name : kOtherFixedMaskNames) Prefetched[n++].name = name;
  for (PrefetchedMask& entry : Prefetched) {
    PrefetchedMask* p = &entry;
    *p = PrefetchedMask{p->name, {}, ResolveImageArchive(p->name), false, 0, true};  // routes are the main thread's
    p->ticket = StartMaskLoad(p->archive, p->name, 1, &p->mask, &p->ok);
  }
}

// The prefetched mask of that name, waited for; -1 when there is none.
int TakePrefetchedMask(const char* name, MaskBuffer* out) {
  for (int i = 0; i < kPrefetchedMasks; ++i) {
    PrefetchedMask* p = &Prefetched[i];
    if (!p->pending || strcmp(p->name, name) != 0) continue;
    WaitPictureJob(p->ticket);
    p->pending = false;
    if (!p->ok) {
      FreeMaskBuffer(&p->mask);
      return 0;
    }
    *out = p->mask;
    p->mask = MaskBuffer{};
    return 1;
  }
  return -1;
}

// Masks a stopped start never took.
void DropMaskPrefetch() {
  for (PrefetchedMask& p : Prefetched) {
    if (!p.pending) continue;
    WaitPictureJob(p.ticket);
    FreeMaskBuffer(&p.mask);
    p.pending = false;
  }
}

int LoadFixedMask(const char* name, MaskBuffer* mask) {
  FreeMaskBuffer(mask);
  int ok = TakePrefetchedMask(name, mask);
  if (ok < 0)
    ok = LoadMaskBuffer(ResolveImageArchive(name), name, 1, &mask->raw, &mask->plane, &mask->width, &mask->height);
  return ok ? 1 : ReportFixedFailure("system mask", name);
}

// What steps 4 and 5 make; a failure there or of the start script takes it
// all back (with the window skin) so that nothing half-made outlives the start.
void FreeStartupBuffers() {
  FreeWindowSkin();
  FreeAlignedBuffer(&AdvTextLayer);
  FreeAlignedBuffer(&TransitionWorkPlane);
  FreeMaskBuffer(&SaveEfMask);
  for (MaskBuffer& m : WeatherMasks) FreeMaskBuffer(&m);
  for (AlignedBuffer& b : SakuraWorkPlanes) FreeAlignedBuffer(&b);
  for (AlignedBuffer& b : WeatherWorkBuffers) FreeAlignedBuffer(&b);
  FreeMaskBuffer(&NovelMask);
  FreeAlignedBuffer(&NovelTextLayer);
  FreeMaskBuffer(&DialogFilterMask);
  FreeMaskBuffer(&ClickWaitMask);
  FreeMaskBuffer(&NewBadgeMask);
}

int MakeWorkSurfaces(const DisplaySettings& ds) {
  // In safe mode the display set-up owns the present texture.
  if (!SafeMode && !CreateSlotSurface(kSlotPresent, int(ds.BackBuffer.Width), int(ds.BackBuffer.Height))) return 0;
  for (const WorkSurface& s : kWorkSurfaces)
    if (!CreateSlotSurface(s.slot, s.width, s.height)) return 0;
  if (!LoadFixedPicture("clkwait.zel", kSlotClickWait)) return 0;
  for (const FixedPicture& p : kWeatherPictures)
    if (!LoadFixedPicture(p.name, p.slot)) return 0;
  return 1;
}

// Steps 4 and 5: buffers, masks and the pictures that go with them.
int MakeStartupBuffers() {
  if (!AllocAlignedBuffer(&AdvTextLayer, kAdvTextLayerBytes, true)) return 0;
  if (!AllocAlignedBuffer(&TransitionWorkPlane, kFullPlaneBytes, true)) return 0;
  if (!LoadFixedMask("SaveEf.msk", &SaveEfMask)) return 0;
  for (int k = 0; k < kWeatherMaskCount; ++k)
    if (!LoadFixedMask(kWeatherMaskNames[k], &WeatherMasks[k])) return 0;
  for (int k = 0; k < 3; ++k) {
    const MaskBuffer& m = WeatherMasks[kWeatherSakuraL + k];
    if (!AllocAlignedBuffer(&SakuraWorkPlanes[k], size_t(m.width) * m.height, true)) return 0;
  }
  // The snow, rain and heavy-rain work planes hold their masks whole, so
  // they take their sizes from the masks the story ships.
  constexpr int kWorkMasks[3] = {kWeatherSnow, kWeatherRain, kWeatherRain3};
  for (int k = 0; k < 3; ++k) {
    const MaskBuffer& m = WeatherMasks[kWorkMasks[k]];
    if (!AllocAlignedBuffer(&WeatherWorkBuffers[k], size_t(m.width) * m.height, true)) return 0;
  }
  if (!LoadFixedPicture("novel.zel", kSlotNovelWindow) || !LoadFixedMask("novel.msk", &NovelMask)) return 0;
  if (!AllocAlignedBuffer(&NovelTextLayer, kFullPlaneBytes, true)) return 0;

  SystemMenuOpen = 0;
  if (!BeginSystemMenuLoad(1)) return ReportMenuFailure();
  DialogBackdropReady = 0;
  if (!LoadFixedPicture("tdfilt.zel", kSlotDialogFilter) || !LoadFixedMask("tdfilt.msk", &DialogFilterMask))
    return 0;
  if (!LoadFixedMask("clkwait.msk", &ClickWaitMask)) return 0;
  if (!LoadFixedPicture("new.zel", kSlotNewBadge) || !LoadFixedMask("new.msk", &NewBadgeMask)) return 0;
  return 1;
}

// Start-up work handed to the picture-job workers; all of it is waited for
// before the start script (or a save) can draw, and before a failed start
// takes its surfaces back.
constexpr int kMaxStartupJobs = 4;
int StartupJobTickets[kMaxStartupJobs];
int StartupJobCount;

void StartStartupJob(std::function<void()> job) {
  if (StartupJobCount == kMaxStartupJobs) {
    job();
    return;
  }
  StartupJobTickets[StartupJobCount++] = StartPictureJob(std::move(job));
}

void FinishStartupJobs() {
  for (int i = 0; i < StartupJobCount; ++i) WaitPictureJob(StartupJobTickets[i]);
  StartupJobCount = 0;
}

// The surfaces every frame draws into, the first one included: their memory
// is made ready on a worker (no pixel changes) while the start goes on,
// rather than page by page inside the first frame.
void PrefaultFrameSurfaces() {
  const HostSurface* surfaces[] = {GetSlotSurface(kSlotCaptureFirst), GetSlotSurface(kSlotCaptureSecond),
                                   GetSlotSurface(kSlotScreenImage), GetSlotSurface(kSlotPresent)};
  StartStartupJob([surfaces] {
    for (const HostSurface* s : surfaces) HostPrefaultSurface(s);
  });
}

int MakeChatPictures() {
  // The dark fill is first drawn by a screen effect, never at the start: it
  // is filled on a worker.
  if (CreateSlotSurface(kSlotDarkFill, 1280, 720)) {
    HostSurface* dark = GetSlotSurface(kSlotDarkFill);
    StartStartupJob([dark] { FillSurfaceColor(dark, 0x402000); });
  }
  if (!LoadFixedPicture("chatns.zel", kSlotChatNoise)) return 0;
  if (!LoadFixedPicture("chatwnd.zel", kSlotChatWindow)) return 0;
  if (!LoadFixedMask("fog.msk", &FogMask)) return 0;
  return LoadFixedMask("chatwnd.msk", &ChatWindowMask);
}

// The save and load screen opens on the page of the newest save; the quick
// ring (101-105) counts as page 9.
void SummariseSaves() {
  i32 n = FindNewestSave(0, 0);
  int page = 0;
  if (n > 0) {
    page = (n - 1) / 10;
    if (page >= 10) page = 9;
  }
  SetSaveLoadStartPage(page);
  QuickSaveExists = 0;
  for (int slot = 101; slot <= 105; ++slot)
    if (SaveFileExists(slot, 0)) QuickSaveExists = 1;
  AnySaveExists = AnySaveFileExists() ? 1 : 0;
}

// What the system data file fills: cleared first, so that a missing file
// leaves the first-run state.
void ClearPersistentState() {
  PlayTime.totalMs = 0;
  memset(ChapterTitle, 0, sizeof ChapterTitle);
  memset(ScriptVariables, 0, sizeof ScriptVariables);
  memset(ReadFlags, 0, sizeof ReadFlags);
  memset(&ReadCounters, 0, sizeof ReadCounters);
  memset(KeywordReadFlags, 0, sizeof KeywordReadFlags);
}

void ClearGameState() {
  memset(&MessageState, 0, sizeof MessageState);
  MessageState.skin = 0;
  MessageState.sizePercent = 100;
  memset(&MessageWindowState, 0, sizeof MessageWindowState);
  memset(&ChoiceMenu, 0, sizeof ChoiceMenu);
  memset(&ScriptTimer, 0, sizeof ScriptTimer);
  memset(&TransitionState, 0, sizeof TransitionState);
  ReleaseSaveLoadScreen();
  memset(&SaveLoadScreenState, 0, sizeof SaveLoadScreenState);
  memset(&PlaneTweenState, 0, sizeof PlaneTweenState);
  memset(&PlaneMotionState, 0, sizeof PlaneMotionState);
  memset(&ScreenEffectState, 0, sizeof ScreenEffectState);
  memset(&ScriptCallStack, 0, sizeof ScriptCallStack);
  TransitionState.shownSlot = kSlotCaptureFirst;
  TransitionState.nextSlot = kSlotCaptureSecond;
  ResetStagePlanes();
  memset(PlaneAnims, 0, sizeof PlaneAnims);
  memset(KeyHoldTable, 0, sizeof(KeyHoldTable));
  ReleaseWeather();
  srand(unsigned(HostTimeMs()));
  ClearBacklog();
  ClearClickMap();
  memset(&TimedPause, 0, sizeof TimedPause);
  memset(&AutoModeState, 0, sizeof AutoModeState);
  memset(&ViewState, 0, sizeof ViewState);
  FreeMaskBuffer(&ViewMask);
  FreeOverlayPicture();
  memset(&OverlayPicture, 0, sizeof OverlayPicture);
  memset(&ScreenTintState, 0, sizeof ScreenTintState);
  memset(&ScreenTintCounter, 0, sizeof ScreenTintCounter);
  memset(&TransitionPlaneHold, 0, sizeof TransitionPlaneHold);
  FreeTransitionRuleMask();
  FreeFace();
  memset(&FaceWindow, 0, sizeof FaceWindow);
  ReleaseDepthPicture();
  memset(&DepthPicture, 0, sizeof DepthPicture);
  memset(&NovelPageState, 0, sizeof NovelPageState);
  memset(&SystemUiFlags, 0, sizeof(SystemUiFlags));
  ClearConfigScreenState();
  ClearSoundRecords();
  VoiceBank = 0;
}

void MakeObjects(HostWindow* window) {
  // The message face's cache; asked for twice, the second finds the first.
  GetGlyphCache(MessageFontFace());
  GetGlyphCache(MessageFontFace());
  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  const DisplaySize& screen = FullScreenMode ? ds.Size_Full : ds.Size_Window;
  ScreenFitObject = CreateScreenFit(int(ds.KeepAspectRatio), int(screen.Width), int(screen.Height),
                                    int(ds.BackBuffer.Width), int(ds.BackBuffer.Height));
  MixerWatchObject = OpenMixer(new MixerWatch(), window);
  if (!ChipManagerObject) ChipManagerObject = new (std::nothrow) ChipManager;
  if (ChipManagerObject) InitChipManager(ChipManagerObject);
  CreateFogEffect();
  LoadPanTable(&PanTable);
  if (!TipsObject) TipsObject = new (std::nothrow) TipsFile();
  if (TipsObject) LoadTips(TipsObject);
  CreateFairyEffect();
  EnumGameFonts();
  CreateEffectManager();
  CreateTicker();
}

int StartGame(const char* startName, int isSavePath) {
  if (isSavePath) {
    StartSaveSlot save;
    if (!ParseStartSaveTitle(startName, &save)) return 0;
    return LoadGame(save.slot, int(save.isAuto));
  }
  if (!LoadScript(startName)) {
    // Where a script is looked for, so that the file at fault can be found.
    fprintf(stderr,
            "keltivane: the start script \"%s.zsr\" cannot be read: it is neither a loose file of the "
            "installation folder nor an entry of QEV+.ARC or QEV.ARC, or the file that holds it is damaged\n",
            startName);
    return 0;
  }
  MessageState.newPage = 1;
  return 1;
}

// Everything the start-up made, freed; pointers back to null.
void ReleaseGameStartup() {
  DestroyChipManager(ChipManagerObject);
  delete ChipManagerObject;
  ChipManagerObject = nullptr;
  DestroyScreenFit(ScreenFitObject);
  ScreenFitObject = nullptr;
  if (MixerWatchObject) {
    CloseMixer(MixerWatchObject);
    delete MixerWatchObject;
    MixerWatchObject = nullptr;
  }
  DestroyFairyEffect();
  DestroyFogEffect();
  FreeStartupBuffers();
  CloseYesNo();  // a question still on screen at the end
  ClearConfigScreenState();
  // The menus' pictures live in display slots that go with the display.
  if (SystemUiFlags.ShortcutOpen) CloseShortcutMenu(1, 0);
  FreeBacklogScreen();
  UnloadSystemMenu();
  CloseKeywordWindowAndDictionary();
  DeleteTips(TipsObject);
  TipsObject = nullptr;
  FreeMaskBuffer(&FogMask);
  FreeMaskBuffer(&ChatWindowMask);
  DeleteEffectManager();
  DeleteTicker();
  ReleaseScreenFrame();
  StopCaptions();
  FreeFontList();
  PanTable = {};
  DestroyGlyphCaches(&GlyphCacheList);
  ResetStagePlanes();
  UnloadScript();
}

int RunStartupSteps(HostWindow* window, const char* startName, int isSavePath) {
  if (GameSettings.InstallDir[0]) SetCurrentFolder(GameSettings.InstallDir);
  InitSaveFolder();
  LoadEventPictureRoutes();
  DisplaySettings ds;
  LoadDisplaySettings(&ds);

  StartMaskPrefetch();
  if (!MakeWorkSurfaces(ds)) return 0;
  PrefaultFrameSurfaces();
  // The skin's pictures are made on the workers while the start goes on;
  // they are first drawn with the first message, long after the start.
  if (!BeginWindowSkinLoad(int(GameSettings.SimpleWindow))) return ReportSkinFailure();
  if (!MakeStartupBuffers()) return 0;
  if (!MakeChatPictures()) return 0;

  // A missing system data file is the first run: everything stays cleared.
  ClearPersistentState();
  ReadSystemData();
  ClearGameState();
  SummariseSaves();
  LoadTextColorDefs();
  MakeObjects(window);
  FinishStartupJobs();
  if (!EndWindowSkinLoad()) return ReportSkinFailure();
  if (!EndSystemMenuLoad()) return ReportMenuFailure();
  return StartGame(startName, isSavePath);
}
}  // namespace

int InitGame(HostWindow* window, const char* startName, int isSavePath) {
  GameStartupDone = 0;
  // A failed start ends the program; whatever it made goes at once, so that
  // nothing half-made is drawn or written on the way out.
  const int started = startName && RunStartupSteps(window, startName, isSavePath);
  DropMaskPrefetch();
  FinishStartupJobs();
  if (!started) {
    ReleaseGameStartup();
    return 0;
  }
  GameStartupDone = 1;
  return 1;
}

void ShutdownGame() {
  // After a failed start the globals are not the player's: writing them
  // would replace the file with a cleared one.
  // A write that fails at the very end must still reach the player: the
  // next start would otherwise find the old file with no word why.
  if (GameStartupDone && !WriteSystemData()) ReportSaveFailure("save000");
  SystemUiFlags.ThumbnailValid = 0;
  FreeThumbnail();
  ReleaseSaveLoadScreen();
  DropKeptPictures();

  DisplaySettings ds;
  LoadDisplaySettings(&ds);
  ds.KeepAspectRatio = ScreenFitObject ? u32(ScreenFitObject->mode) : 0;
  ds.FullScreen = FullScreenMode;
  SaveDisplaySettings(&ds);

  ReleaseGameStartup();
  GameStartupDone = 0;
}
