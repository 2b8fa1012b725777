/*
 * Runs the start-up dialog as a state machine over one StartupDialog record. Init loads the stored
 * settings into the control states, commands and scrolling refresh the labels or end the dialog,
 * and destroy turns the states back into settings and saves them. RunStartupDialog hands the
 * record to the host's window, or sends the same messages itself when no window can be shown. Init
 * has to come first, because the later steps read the monitor list and the entries it builds.
 */
#include "shell/startup_dialog_model.h"

#include <string>

#include "platform/host/host_monitors.h"
#include "platform/host/host_system.h"
#include "platform/host/host_startup_dialog.h"
#include "platform/host/sjis.h"
#include "shell/command_line.h"
#include "resources/program_texts.h"

namespace {

// Greatest common divisor by repeated subtraction; 0 when a side is 0.
u32 CommonDivisor(u32 a, u32 b) {
  // A zero side would make the subtraction below loop forever, since taking away 0 changes
  // nothing; callers read 0 as "no ratio".
  if (a == 0 || b == 0) return 0;
  while (a != b) {
    if (a > b) a -= b;
    else b -= a;
  }
  return a;
}

std::string Ratio(u32 w, u32 h) {
  // For 1280 and 720 the divisor is 80, which gives "16 : 9". With a zero side the plain numbers
  // are printed, so nothing is divided by zero.
  u32 g = CommonDivisor(w, h);
  if (g == 0) return std::to_string(w) + " : " + std::to_string(h);
  return std::to_string(w / g) + " : " + std::to_string(h / g);
}

std::string Sjis(const char* utf8) { return Utf8ToSjis(utf8); }

// The first power of two from 512 up that holds both sides of the picture.
u32 BackBufferSide() {
  // Goes 512, 1024, 2048: 1024 holds the height of 720 but not the width of 1280, so the result is
  // 2048.
  u32 side = 512;
  while (side < 1280 || side < 720) side *= 2;
  return side;
}

void SelectionToSetting(int sel, u32 count, u32 loaded, u32* out) {
  // A list with nothing selected (a stored value it has no entry for, such
  // as controller layout 3) keeps the stored value.
  *out = (sel >= 0 && u32(sel) < count) ? u32(sel) : loaded;
}

void InitDialog(StartupDialog* dlg) {
  if (!dlg->monitorsBuilt) {
    BuildMonitorList(&dlg->monitors);
    dlg->monitorsBuilt = 1;
  }
  dlg->monitorEntries.clear();
  for (const MonitorInfo& m : dlg->monitors.monitors) dlg->monitorEntries.push_back(m.adapterDescription);
  DisplaySettings ds = {};
  LoadDisplaySettings(&ds);
  dlg->loaded = ds;
  // The stored monitor may be gone. The fallback to the first one changes only the local copy;
  // dlg->loaded keeps the values as they were read.
  if (ds.Adapter >= dlg->monitors.count) {
    ds.Adapter = 0;
    ds.DisplayMode_Window = 0;
  }
  dlg->monitorSel = int(ds.Adapter);
  // Must run before SetTrackBarPos below: it works out the track bar's range for this monitor and
  // resets the position to 0, which would wipe out the stored step.
  UpdateAdapterInfo(dlg);
  dlg->scalingEntries.clear();
  for (const char* s : kScalingModeNamesUtf8) dlg->scalingEntries.push_back(Sjis(s));
  dlg->joyPadEntries.clear();
  for (const char* s : kJoyPadNamesUtf8) dlg->joyPadEntries.push_back(Sjis(s));
  // A stored value beyond the list becomes -1, no selection, which SelectionToSetting later turns
  // back into the loaded value.
  dlg->scalingSel = ds.KeepAspectRatio < dlg->scalingEntries.size() ? int(ds.KeepAspectRatio) : -1;
  dlg->joyPadSel = ds.JoyPad < dlg->joyPadEntries.size() ? int(ds.JoyPad) : -1;
  SetTrackBarPos(dlg, ds.DisplayMode_Window);
  dlg->fullScreenOn = ds.FullScreen ? 1 : 0;
  dlg->windowOn = ds.FullScreen ? 0 : 1;
  dlg->unDivideTextureOn = ds.UnDivideTexture ? 1 : 0;
  dlg->vSyncOn = ds.VSync ? 1 : 0;
  dlg->disableDialogOn = ds.DisableDialog ? 1 : 0;
  dlg->useCVOn = ds.UseCV ? 1 : 0;
  UpdateSizeLabels(dlg);
}

void EndDialog(StartupDialog* dlg, int code) {
  dlg->ended = 1;
  dlg->endCode = code;
}

// Saves whichever way the dialog ended, as endCode is not looked at here. The sizes are derived
// from the chosen monitor and step, so the monitor list may be freed only after GetMonitorSize has
// read it.
void DestroyDialog(StartupDialog* dlg) {
  DisplaySettings ds = {};
  ds.Adapter = dlg->monitorSel >= 0 ? u32(dlg->monitorSel) : 0;
  ds.FullScreen = dlg->fullScreenOn ? 1 : 0;
  ds.DisplayMode_Window = dlg->trackPos;
  SelectionToSetting(dlg->scalingSel, u32(dlg->scalingEntries.size()), dlg->loaded.KeepAspectRatio,
                     &ds.KeepAspectRatio);
  SelectionToSetting(dlg->joyPadSel, u32(dlg->joyPadEntries.size()), dlg->loaded.JoyPad, &ds.JoyPad);
  ds.UnDivideTexture = dlg->unDivideTextureOn ? 1 : 0;
  ds.VSync = dlg->vSyncOn ? 1 : 0;
  ds.DisableDialog = dlg->disableDialogOn ? 1 : 0;
  ds.UseCV = dlg->useCVOn ? 1 : 0;
  Rect size = {0, 0, 0, 0};
  GetMonitorSize(ds.Adapter, &dlg->monitors, &size);
  ds.Size_Full = DisplaySize{u32(size.right), u32(size.bottom)};
  ds.Size_Window = GetWindowSizeForStep(ds.DisplayMode_Window);
  ds.BackBuffer = DisplaySize{BackBufferSide(), BackBufferSide()};
  SaveDisplaySettings(&ds);
  FreeMonitorList(&dlg->monitors);
  dlg->monitorsBuilt = 0;
}

}  // namespace

void UpdateSizeLabels(StartupDialog* dlg) {
  DisplaySize s = GetWindowSizeForStep(dlg->trackPos);
  dlg->sizeLabel = std::to_string(s.Width) + " x " + std::to_string(s.Height) + Sjis(kSizeLabelPixelsUtf8);
  dlg->aspectLabel = Ratio(s.Width, s.Height);
}

void UpdateAdapterInfo(StartupDialog* dlg) {
  u32 sel = dlg->monitorSel >= 0 ? u32(dlg->monitorSel) : 0;
  Rect work = {0, 0, 0, 0}, rect = {0, 0, 0, 0}, size = {0, 0, 0, 0};
  GetMonitorWorkSize(sel, &dlg->monitors, &work);
  GetMonitorRect(sel, &dlg->monitors, &rect);
  GetMonitorSize(sel, &dlg->monitors, &size);

  // The outer rectangle of a 1280 x 720 client area shows how much the window frame adds; that is
  // taken off the work area. With a frame of 16 x 39 and a work area of 1920 x 1040, the room is
  // 1904 x 1001. Width allows 19 steps of 32 and height 15 steps of 18, so trackMax is 15. The
  // signed 64-bit room may fall below 1280 x 720, which leaves only step 0.
  Rect outer = HostAdjustWindowedRect(Rect{0, 0, 1280, 720});
  i64 roomW = i64(work.right) - ((outer.right - outer.left) - 1280);
  i64 roomH = i64(work.bottom) - ((outer.bottom - outer.top) - 720);
  u32 fitting = 0;
  while (1280 + 32 * i64(fitting + 1) <= roomW && 720 + 18 * i64(fitting + 1) <= roomH) ++fitting;
  dlg->trackMin = 0;
  dlg->trackMax = fitting;
  dlg->trackPos = 0;

  u32 w = u32(size.right), h = u32(size.bottom);
  std::string info = Sjis(kScreenResolutionUtf8) + std::to_string(w) + " x " + std::to_string(h);
  if (CommonDivisor(w, h)) info += " (" + Ratio(w, h) + ")";
  info += "\n";
  info += Sjis(kInternalResolutionUtf8) + "1280 x 720 (" + Ratio(1280, 720) + ")\n";
  info += Sjis(kScreenCoordinatesUtf8) + std::to_string(rect.left) + " , " + std::to_string(rect.top) + " - " +
          std::to_string(rect.right) + " , " + std::to_string(rect.bottom);
  dlg->monitorInfo = info;
  // OK needs a monitor that holds the full 1280 x 720 picture; safe mode does not check this flag.
  dlg->okEnabled = (w >= 1280 && h >= 720) ? 1 : 0;
}

int StartupDialogProc(StartupDialog* dlg, StartupDialogMessage msg, int controlId) {
  switch (msg) {
    case kDlgMsgInit:
      InitDialog(dlg);
      return 1;
    case kDlgMsgCommand:
      switch (controlId) {
        case kDlgOk:
          if (!dlg->okEnabled) return 0;  // a disabled button cannot be pressed
          EndDialog(dlg, 1);
          return 1;
        case kDlgCancel:
          EndDialog(dlg, 0);
          return 1;
        case kDlgSafeMode:
          SafeMode = 1;
          EndDialog(dlg, 1);
          return 1;
        case kDlgMonitorList:
          // This resets the track bar to 0, so the size labels have to be rebuilt after it.
          UpdateAdapterInfo(dlg);
          UpdateSizeLabels(dlg);
          return 1;
        default:
          return 0;
      }
    case kDlgMsgScroll:
      UpdateSizeLabels(dlg);
      return 1;
    case kDlgMsgDestroy:
      DestroyDialog(dlg);
      return 1;
  }
  return 0;
}

namespace {
int ProcForWindow(StartupDialogControls* controls, StartupDialogMessage msg, int controlId) {
  // The downcast holds because StartupDialogWindowModel, which pairs this procedure with its
  // controls, takes a StartupDialog.
  return StartupDialogProc(static_cast<StartupDialog*>(controls), msg, controlId);
}
}  // namespace

HostStartupDialogModel StartupDialogWindowModel(StartupDialog* dlg) {
  return HostStartupDialogModel{dlg, &ProcForWindow, kProductFullTitle, &kStartupDialogCaptionsUtf8};
}

int RunStartupDialog(void* instance) {
  DisplaySettings ds = {};
  LoadDisplaySettings(&ds);
  if (ds.DisableDialog && !ForceStartupDialog) return 0;
  StartupDialog dlg = {};
  if (HostIsHeadless() || !HostRunStartupDialog(StartupDialogWindowModel(&dlg))) {
    // Nobody to ask: accept what the dialog would have shown.
    dlg = StartupDialog{};
    StartupDialogProc(&dlg, kDlgMsgInit, 0);
    // OK is refused when the monitor is too small; cancelling then leaves endCode at 0, and the
    // function returns -1.
    if (!StartupDialogProc(&dlg, kDlgMsgCommand, kDlgOk)) StartupDialogProc(&dlg, kDlgMsgCommand, kDlgCancel);
    StartupDialogProc(&dlg, kDlgMsgDestroy, 0);
  }
  return dlg.endCode == 0 ? -1 : 0;
}
