// GTK 3 view of the start-up dialog model. Every widget mirrors one control
// of the model; the player's changes are written into the model and the
// model's messages sent, after which the widgets are refreshed from it.
#include <gtk/gtk.h>

#include <cmath>
#include <map>

#include "platform/host/host_events.h"
#include "platform/host/host_message_box_gtk.h"
#include "platform/host/host_module.h"
#include "platform/host/host_startup_dialog.h"
#include "platform/host/sjis.h"

namespace {

// The state of one dialog run. It lives on the stack of HostRunStartupDialog, and its address is
// the user data of the widget handlers and of the WatchSignals timer, so both must be gone before
// that function returns.
struct View {
  HostStartupDialogModel model = {};
  StartupDialogControls* dlg = nullptr;
  GtkWidget* window = nullptr;
  // Filled by Register during Build; the pointers stay good until the window is destroyed.
  // SyncFromModel looks ids up with [], which would yield a null widget for an id that Build never
  // registered.
  std::map<int, GtkWidget*> controls;
  bool syncing = false;  // widgets are being set from the model: no echo
  GMainLoop* loop = nullptr;
  int signalsAtStart = 0;
};

// The view of the dialog now showing, null otherwise. The HostDialog* test aids work through it
// and do nothing while it is null.
View* Current;
HostDialogScript Script;

std::string Utf8(const std::string& sjis) { return SjisToUtf8(sjis); }

// Emptying the list and selecting an entry both emit "changed", so the caller must have syncing
// set. A sel of -1 leaves nothing selected.
void FillCombo(GtkWidget* combo, const std::vector<std::string>& entries, int sel) {
  GtkComboBoxText* c = GTK_COMBO_BOX_TEXT(combo);
  gtk_combo_box_text_remove_all(c);
  for (const std::string& e : entries) gtk_combo_box_text_append_text(c, Utf8(e).c_str());
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), sel);
}

// Rewrites the widgets from the model. GTK emits the change signals inside these calls, so syncing
// has to stay set from the first call to the last: without it, emptying the monitor list would
// make OnCombo store -1 as the selection and send a command, which would start another refresh
// inside this one.
void SyncFromModel(View* v) {
  StartupDialogControls* d = v->dlg;
  v->syncing = true;
  FillCombo(v->controls[kDlgMonitorList], d->monitorEntries, d->monitorSel);
  FillCombo(v->controls[kDlgScalingList], d->scalingEntries, d->scalingSel);
  FillCombo(v->controls[kDlgJoyPadList], d->joyPadEntries, d->joyPadSel);
  GtkRange* track = GTK_RANGE(v->controls[kDlgSizeTrackBar]);
  // A range of one value still needs an upper bound above the lower one.
  gtk_range_set_range(track, d->trackMin, d->trackMax > d->trackMin ? d->trackMax : d->trackMin + 1);
  // With trackMin and trackMax both 3 the widget's range is 3 to 4, but it is greyed out so the
  // player can't move it to 4. A script that does so is brought back to 3 by SetTrackBarPos.
  gtk_widget_set_sensitive(v->controls[kDlgSizeTrackBar], d->trackMax > d->trackMin);
  // Comes after the range is set, because GTK clamps the value to whatever range is in force at
  // that moment.
  gtk_range_set_value(track, d->trackPos);
  // GTK won't switch off the active button of a radio group directly. Going from full screen to
  // window, the call with 0 changes nothing, and the next call with 1 turns the window button on
  // and the other one off.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->controls[kDlgFullScreenRadio]), d->fullScreenOn);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->controls[kDlgWindowRadio]), d->windowOn);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->controls[kDlgUnDivideTexture]), d->unDivideTextureOn);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->controls[kDlgVSync]), d->vSyncOn);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->controls[kDlgDisableDialog]), d->disableDialogOn);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v->controls[kDlgUseCV]), d->useCVOn);
  gtk_label_set_text(GTK_LABEL(v->controls[kDlgSizeLabel]), Utf8(d->sizeLabel).c_str());
  gtk_label_set_text(GTK_LABEL(v->controls[kDlgAspectLabel]), Utf8(d->aspectLabel).c_str());
  gtk_label_set_text(GTK_LABEL(v->controls[kDlgMonitorInfo]), Utf8(d->monitorInfo).c_str());
  gtk_widget_set_sensitive(v->controls[kDlgOk], d->okEnabled);
  v->syncing = false;
}

// The one path from a widget event to the model's procedure. Handlers store the player's change in
// the model before calling it, since the procedure reads the states and may alter any of them; the
// refresh then shows the result. Once the dialog has ended there is no refresh, and quitting
// merely makes the loop return after the current handler is done.
void Send(View* v, StartupDialogMessage msg, int id) {
  v->model.proc(v->dlg, msg, id);
  if (v->dlg->ended) {
    if (g_main_loop_is_running(v->loop)) g_main_loop_quit(v->loop);
    return;
  }
  SyncFromModel(v);
}

// Gives 0 for a widget that never went through Register, which matches no control id.
int IdOf(GtkWidget* w) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "control-id")); }

void OnButton(GtkWidget* w, gpointer data) { Send(static_cast<View*>(data), kDlgMsgCommand, IdOf(w)); }

void OnCombo(GtkComboBox* combo, gpointer data) {
  View* v = static_cast<View*>(data);
  if (v->syncing) return;
  int id = IdOf(GTK_WIDGET(combo));
  int sel = gtk_combo_box_get_active(combo);
  if (id == kDlgMonitorList) v->dlg->monitorSel = sel;
  if (id == kDlgScalingList) v->dlg->scalingSel = sel;
  if (id == kDlgJoyPadList) v->dlg->joyPadSel = sel;
  // The scaling and joypad choices are just stored; a new monitor also notifies the model. The
  // refresh that follows refills this same combo box while its signal is still being handled,
  // which syncing keeps from recursing.
  if (id == kDlgMonitorList) Send(v, kDlgMsgCommand, id);
}

// Stores the new state without sending a message, so no refresh follows.
void OnToggle(GtkToggleButton* button, gpointer data) {
  View* v = static_cast<View*>(data);
  if (v->syncing) return;
  u32 on = gtk_toggle_button_get_active(button) ? 1 : 0;
  switch (IdOf(GTK_WIDGET(button))) {
    // A switch between the radio buttons emits "toggled" for both of them. Each case writes both
    // fields, so the two calls agree in either order: choosing the window gives windowOn 1 and
    // fullScreenOn 0 from the button going off as well as from the one going on.
    case kDlgFullScreenRadio: v->dlg->fullScreenOn = on; v->dlg->windowOn = !on; break;
    case kDlgWindowRadio: v->dlg->windowOn = on; v->dlg->fullScreenOn = !on; break;
    case kDlgUnDivideTexture: v->dlg->unDivideTextureOn = on; break;
    case kDlgVSync: v->dlg->vSyncOn = on; break;
    case kDlgDisableDialog: v->dlg->disableDialogOn = on; break;
    case kDlgUseCV: v->dlg->useCVOn = on; break;
    default: break;
  }
}

void OnScroll(GtkRange* range, gpointer data) {
  View* v = static_cast<View*>(data);
  if (v->syncing) return;
  double value = gtk_range_get_value(range);
  // Rounds to the nearest whole position, so 2.6 is stored as 3. Negative values become 0 first,
  // because -1 converted to u32 would wrap to a huge number and be clamped to trackMax instead of
  // trackMin.
  SetTrackBarPos(v->dlg, value > 0 ? u32(std::lround(value)) : 0);
  Send(v, kDlgMsgScroll, kDlgSizeTrackBar);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // Closing the window is the cancel button.
  Send(static_cast<View*>(data), kDlgMsgCommand, kDlgCancel);
  // TRUE keeps GTK from destroying the window itself. HostRunStartupDialog does that after the
  // loop, and if the procedure doesn't end the dialog on cancel, the window stays open.
  return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  View* v = static_cast<View*>(data);
  // The safe-mode button is hidden; Ctrl+Shift+S presses it.
  guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  // The mask drops lock keys such as Caps Lock from the state, while the exact comparison refuses
  // further modifiers such as Alt. Both letter cases are accepted because Caps Lock together with
  // Shift can give the small one.
  if ((mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) && (event->keyval == GDK_KEY_S || event->keyval == GDK_KEY_s)) {
    Send(v, kDlgMsgCommand, kDlgSafeMode);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Escape) {
    Send(v, kDlgMsgCommand, kDlgCancel);
    return TRUE;
  }
  // Lets the key go on to the focused widget, so Tab, Enter and the arrows keep working.
  return FALSE;
}

// Ties id and widget together both ways: the map finds the widget for an id, and the stored data
// lets IdOf name the control inside a shared handler.
GtkWidget* Register(View* v, int id, GtkWidget* w) {
  g_object_set_data(G_OBJECT(w), "control-id", GINT_TO_POINTER(id));
  v->controls[id] = w;
  return w;
}

// The child must itself be a GTK container, as boxes and combo boxes are, because the padding is
// set as its border width.
GtkWidget* Framed(const char* caption, GtkWidget* child) {
  GtkWidget* frame = gtk_frame_new(caption);
  gtk_container_set_border_width(GTK_CONTAINER(child), 6);
  gtk_container_add(GTK_CONTAINER(frame), child);
  return frame;
}

GtkWidget* Combo(View* v, int id) {
  GtkWidget* c = Register(v, id, gtk_combo_box_text_new());
  g_signal_connect(c, "changed", G_CALLBACK(OnCombo), v);
  return c;
}

GtkWidget* Check(View* v, int id, const char* caption) {
  GtkWidget* c = Register(v, id, gtk_check_button_new_with_label(caption));
  g_signal_connect(c, "toggled", G_CALLBACK(OnToggle), v);
  return c;
}

// Creates the widgets with empty or placeholder contents; the real states arrive with the first
// SyncFromModel. Nothing is shown yet.
void Build(View* v) {
  const StartupDialogCaptions& cap = *v->model.captions;
  v->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(v->window), v->model.title);
  gtk_window_set_resizable(GTK_WINDOW(v->window), FALSE);
  gtk_window_set_position(GTK_WINDOW(v->window), GTK_WIN_POS_CENTER);
  gtk_window_set_modal(GTK_WINDOW(v->window), TRUE);
  g_signal_connect(v->window, "delete-event", G_CALLBACK(OnDelete), v);
  g_signal_connect(v->window, "key-press-event", G_CALLBACK(OnKey), v);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 10);
  gtk_container_add(GTK_CONTAINER(v->window), box);

  GtkWidget* mon = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(mon), Combo(v, kDlgMonitorList), FALSE, FALSE, 0);
  GtkWidget* info = Register(v, kDlgMonitorInfo, gtk_label_new(""));
  gtk_label_set_xalign(GTK_LABEL(info), 0);
  gtk_box_pack_start(GTK_BOX(mon), info, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Framed(cap.monitorFrame, mon), FALSE, FALSE, 0);

  GtkWidget* mode = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* full = Register(v, kDlgFullScreenRadio, gtk_radio_button_new_with_label(nullptr, cap.fullScreen));
  GtkWidget* win = Register(v, kDlgWindowRadio, gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(full), cap.window));
  // Connected once both buttons share a group, so that setting up the group can't write into the
  // model.
  g_signal_connect(full, "toggled", G_CALLBACK(OnToggle), v);
  g_signal_connect(win, "toggled", G_CALLBACK(OnToggle), v);
  gtk_box_pack_start(GTK_BOX(mode), full, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(mode), win, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Framed(cap.modeFrame, mode), FALSE, FALSE, 0);

  GtkWidget* size = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  // A placeholder range of 0 to 1 until the first refresh. The page size of 0 lets the slider
  // reach its upper bound.
  GtkAdjustment* adj = gtk_adjustment_new(0, 0, 1, 1, 1, 0);
  GtkWidget* track = Register(v, kDlgSizeTrackBar, gtk_scale_new(GTK_ORIENTATION_HORIZONTAL, adj));
  gtk_scale_set_digits(GTK_SCALE(track), 0);
  gtk_scale_set_draw_value(GTK_SCALE(track), FALSE);
  gtk_range_set_round_digits(GTK_RANGE(track), 0);
  g_signal_connect(track, "value-changed", G_CALLBACK(OnScroll), v);
  gtk_box_pack_start(GTK_BOX(size), track, FALSE, FALSE, 0);
  GtkWidget* labels = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_box_pack_start(GTK_BOX(labels), Register(v, kDlgSizeLabel, gtk_label_new("")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(labels), Register(v, kDlgAspectLabel, gtk_label_new("")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(size), labels, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Framed(cap.windowSizeFrame, size), FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(box), Framed(cap.scalingFrame, Combo(v, kDlgScalingList)), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Framed(cap.joyPadFrame, Combo(v, kDlgJoyPadList)), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Check(v, kDlgVSync, cap.vSync), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Check(v, kDlgUseCV, cap.useCV), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Check(v, kDlgUnDivideTexture, cap.unDivideTexture), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Check(v, kDlgDisableDialog, cap.disableDialog), FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  struct {
    int id;
    const char* caption;
  } kButtons[] = {{kDlgSafeMode, cap.safeMode}, {kDlgOk, cap.ok}, {kDlgCancel, cap.cancel}};
  for (const auto& b : kButtons) {
    GtkWidget* w = Register(v, b.id, gtk_button_new_with_label(b.caption));
    g_signal_connect(w, "clicked", G_CALLBACK(OnButton), v);
    gtk_container_add(GTK_CONTAINER(buttons), w);
  }
  // Keeps gtk_widget_show_all from revealing the button. It stays registered, so its id is still
  // known to HostDialogClick.
  gtk_widget_set_no_show_all(v->controls[kDlgSafeMode], TRUE);
  // GTK requires this before the button can grab the default in HostRunStartupDialog.
  gtk_widget_set_can_default(v->controls[kDlgOk], TRUE);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
}

// A stopping signal while the dialog is up is the player's cancel: the
// terminal's Ctrl+C must not leave a dialog nobody asked for.
gboolean WatchSignals(gpointer data) {
  View* v = static_cast<View*>(data);
  // Compares with the count taken when the dialog opened, so signals that came earlier don't
  // cancel it.
  if (HostStopSignalCount() == v->signalsAtStart) return G_SOURCE_CONTINUE;
  Send(v, kDlgMsgCommand, kDlgCancel);
  return G_SOURCE_REMOVE;
}

gboolean RunScript(gpointer) {
  if (Script) Script();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool HostRunStartupDialog(const HostStartupDialogModel& model) {
  if (!model.controls || !model.proc || !model.title || !model.captions) return false;
  // Reports failure when no display can be opened, where gtk_init would end the program. The model
  // has had no message by then.
  if (!gtk_init_check(nullptr, nullptr)) return false;
  StartupDialogControls* dlg = model.controls;
  View v;
  v.model = model;
  v.dlg = dlg;
  v.loop = g_main_loop_new(nullptr, FALSE);
  Build(&v);
  // Called directly, not through Send, as the loop isn't running yet. The refresh after it puts
  // the states the procedure has set into the widgets before they are shown.
  model.proc(dlg, kDlgMsgInit, 0);
  SyncFromModel(&v);
  gtk_widget_show_all(v.window);
  gtk_widget_grab_default(v.controls[kDlgOk]);
  Current = &v;
  // Runs from the main loop, so the script meets a dialog that is already shown and has Current
  // set.
  if (Script) g_idle_add(RunScript, nullptr);
  v.signalsAtStart = HostStopSignalCount();
  // Polls from the main loop every 50 ms, where calling GTK and the model is allowed, unlike in a
  // signal handler.
  g_timeout_add(50, WatchSignals, &v);
  // The init message may already have ended the dialog. Nothing would then quit the loop, so it
  // must not be started.
  if (!dlg->ended) g_main_loop_run(v.loop);
  // The timer holds the address of the local v and would otherwise fire after this function has
  // returned. If it has already removed itself, nothing is found here.
  g_source_remove_by_user_data(&v);
  Current = nullptr;
  model.proc(dlg, kDlgMsgDestroy, 0);
  // The pending events are worked off afterwards so that the window really leaves the screen
  // before the caller goes on.
  gtk_widget_destroy(v.window);
  while (gtk_events_pending()) gtk_main_iteration();
  g_main_loop_unref(v.loop);
  return true;
}

// Read when a dialog opens, so it has to be set beforehand. It stays set for later dialogs until
// replaced; null turns it off.
void HostSetStartupDialogScript(HostDialogScript script) { Script = script; }

// Changes the widget and not the model, so the usual handlers run as they do for the player.
// Setting a value the widget already has triggers nothing, and a radio button is switched off by
// setting the other one to 1.
void HostDialogSetValue(int controlId, int value) {
  if (!Current || !Current->controls.count(controlId)) return;
  GtkWidget* w = Current->controls[controlId];
  if (GTK_IS_COMBO_BOX(w)) gtk_combo_box_set_active(GTK_COMBO_BOX(w), value);
  else if (GTK_IS_RANGE(w)) gtk_range_set_value(GTK_RANGE(w), value);
  else if (GTK_IS_TOGGLE_BUTTON(w)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), value != 0);
}

void HostDialogClick(int controlId) {
  // Checks with count first, because [] would add a null entry for an unknown id.
  if (!Current || !Current->controls.count(controlId)) return;
  GtkWidget* w = Current->controls[controlId];
  // A hidden or disabled button cannot be clicked; the safe-mode key is the
  // way to the hidden one.
  if (controlId == kDlgSafeMode) {
    Send(Current, kDlgMsgCommand, kDlgSafeMode);
    return;
  }
  // Check boxes and radio buttons are GTK buttons too, so a click toggles or selects them.
  if (GTK_IS_BUTTON(w) && gtk_widget_is_sensitive(w)) gtk_button_clicked(GTK_BUTTON(w));
}

// Returns the text as last refreshed from the model, or an empty string for a control that isn't a
// label.
std::string HostDialogText(int controlId) {
  if (!Current || !Current->controls.count(controlId)) return "";
  GtkWidget* w = Current->controls[controlId];
  return GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "";
}

// This file and the message box are built as a module of their own (see
// host_module.h); the host reaches their functions through this table.
extern "C" __attribute__((visibility("default"))) const HostDialogModule* KeltivaneDialogModule() {
  // The entries are matched by position, so their order must follow the members of
  // HostDialogModule. Being static, the table outlives the call and the returned pointer stays
  // valid while the module is loaded.
  static const HostDialogModule kTable = {HostRunStartupDialog,   HostSetStartupDialogScript, HostDialogSetValue,
                                          HostDialogClick,        HostDialogText,             GtkShowMessageBox,
                                          GtkSetMessageBoxScript, GtkMessageBoxText,          GtkAnswerMessageBox};
  return &kTable;
}
