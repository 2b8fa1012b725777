// The busiest frame of the message window: the sample story's window skin,
// three lines of text with ruby typing out while their glyph fade-ins run,
// composed by the frame composer with its final pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host_window.h"
#include "message/glyph_fade.h"
#include "state/message_state.h"
#include "message/message_window.h"
#include "platform/files/arc_archive.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "screens/frame_composer.h"
#include "state/user_settings.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "tests/support/stage_scene.h"

namespace {

// One message long enough to wrap into a third line: the constructor steps until linesTyped is 2,
// and the benchmark is skipped if it never gets there.
const char* kScene =
    "  say 1, 0, 3, 0, \"ミナ\", \"{朝:あさ}の{光:ひかり}が{窓:まど}から{差:さ}し{込:こ}んで、部屋の中を"
    "やわらかく照らしていた。遠くで{鐘:かね}が鳴り、{鳥:とり}たちが空へ飛び立っていく。今日もまた、新しい"
    "一日が始まろうとしている。%K\"\n";

struct MessageFrame {
  HostWindow* window = nullptr;
  std::string dir;
  // ScriptState.buffer points into these bytes, so they must stay alive and unresized while the
  // script runs.
  std::vector<u8> body;
  MessageStateBlock snapshot;
  GlyphFadeQueueBlock fades;
  u32 now = 10000;
  bool ok = false;

  MessageFrame() {
    // The last argument 0 keeps a value already set in the environment, so another driver can be
    // chosen from outside.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("XDG_CONFIG_HOME", "/tmp/kelt_message_bench", 0);
    // The built sample story, only read.
    dir = KELT_DEMO_DIR;
    window = HostCreateBareWindow(1280, 720);
    InitDisplayWindowed(window, 0);
    SetCurrentFolder(dir.c_str());
    snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", dir.c_str());
    GameSettings.InstallType = 2;
    GameSettings.MsgSpeed = 3;
    GameSettings.MsgAlpha = 9;
    GameSettings.MsgPos[1] = 496;
    TransitionState.shownSlot = kSlotCaptureFirst;
    TransitionState.nextSlot = kSlotCaptureSecond;
    stage_scene::MakeStageSlots();
    CreateSlotSurface(kSlotPresent, 1280, 720);
    stage_scene::MakeBackground(1600, 900);
    // An early return here or below leaves ok false, which the benchmark reports as a skip.
    if (!TryLoadWindowSkin(0) || !LoadClickWaitIcon()) return;
    ScriptAsmResult r = AssembleScript(kScene);
    if (!r.ok) return;
    body = r.body;
    ScriptState.buffer = body.data();
    ScriptState.bodySize = u32(body.size());
    ScriptState.ip = 0;
    HostClockDrive(now);
    // Type into the third line: the next frames type on while fades run.
    for (int i = 0; i < 400; ++i) {
      // At most 400 steps of 15 ms, 6,000 ms on the driven clock, so a script that stalls cannot
      // hang the setup.
      Step();
      if (MessageState.linesTyped >= 2 && MessageState.bytesInLine >= 12) break;
    }
    snapshot = MessageState;
    fades = GlyphFadeQueue;
    // Checked again because the loop may also end by running out of steps, and a frame without a
    // running fade would not be the busy one.
    ok = MessageState.linesTyped >= 2 && IsGlyphFadePending();
  }
  void Step() {
    now += 15;
    HostClockDrive(now);
    // The script runs before the drawing, so what it types at this time is already in the state
    // being composed.
    RunScript(now, 0);
    DrawFrame(15, now, 0);
  }
};

MessageFrame& TheFrame() {
  static MessageFrame f;
  return f;
}

void BM_MessageFrame(benchmark::State& state) {
  MessageFrame& f = TheFrame();
  if (!f.ok) {
    state.SkipWithError("the sample story's window could not be loaded");
    return;
  }
  int pending = 0;
  for (auto _ : state) {
    // Both blocks go back together before each step, or the text would type to its end and the
    // fades run out over the iterations. The two copies are part of the measured time.
    MessageState = f.snapshot;
    GlyphFadeQueue = f.fades;
    f.Step();
    // Reset each time, so the counter tells the fades of the last frame, not a sum.
    pending = 0;
    for (int i = 0; i < GlyphFadeQueue.count; ++i) pending += GlyphFadeQueue.step[i] > 0;
  }
  state.counters["fades"] = pending;
  // linesTyped is 2 while the third line is typed, hence the 1 added.
  state.counters["lines"] = MessageState.linesTyped + 1;
}
BENCHMARK(BM_MessageFrame)->Unit(benchmark::kMillisecond);

}  // namespace
