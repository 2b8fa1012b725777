// Stand-ins for the parts of the game that the shell calls and that are built
// elsewhere. Each is weak: the real definition, once linked in, replaces it.
// They keep the program running as an empty game: the window opens, frames
// pass, nothing is drawn or heard, and a close ends the program at once.
#include "message/message_state.h"
#include "message/window_chrome.h"
#include "platform/files/arc_archive.h"
#include "platform/host/host_events.h"
#include "platform/movie/movie_player.h"
#include "platform/shell/game_links.h"
#include "platform/shell/shell_state.h"
#include "platform/shell/user_settings.h"
#include "platform/sound/sound_system.h"
#include "screens/auto_save.h"
#include "screens/game_startup.h"
#include "screens/screen_framework.h"
#include "screens/system_requests.h"
#include "script/stage/frame_composer.h"
#include "script/stage/timer_shift.h"
#include "script/vm/game_tick.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"

#define KELT_PENDING __attribute__((weak))

// Sound and movies.
KELT_PENDING SoundSystem* SoundSystemObject;
KELT_PENDING SoundSystem* InitSoundSystem(SoundSystem* system, HostWindow*, int) {
  system->status = 0;
  system->musicToggle[0] = system->musicToggle[1] = 0;
  system->device = nullptr;
  return system;
}
KELT_PENDING void DeleteSoundSystem(SoundSystem* system) { delete system; }
KELT_PENDING void SetAllSoundsPaused(int) {}
KELT_PENDING void StopMovie() {}
KELT_PENDING void ResumeMovie() {}
KELT_PENDING void CloseMovie() {}
KELT_PENDING void ReleaseMovie() {}
KELT_PENDING int IsMovieOpen() { return 0; }

KELT_PENDING void ShiftTimers(u32, u32) {}

KELT_PENDING void RunPendingAutoSave() {}
// Without the quit question a close is confirmed at once, so the window closes.
KELT_PENDING void RunSystemRequest(HostWindow* window) {
  if (!ClosePending) return;
  ClosePending = 0;
  QuitRequested = 1;
  HostPostMessage(window, kWmClose, 0, 0);
}
KELT_PENDING void CopyTextToClipboard() {}
KELT_PENDING void StopSkipMode() {}
KELT_PENDING int IsConfigSoundPageOpen() { return 0; }
KELT_PENDING void RequestConfigRedraw() {}
