// A message box drawn by GTK 3, whose fonts cover Japanese. It waits for the
// player's OK, or for a stopping signal from the terminal, which answers it.
#include <gtk/gtk.h>

#include "platform/host/host_events.h"
#include "platform/host/host_message_box_gtk.h"

namespace {

GtkWidget* Shown;
HostMessageBoxScript Script;
int SignalsAtStart;

GtkMessageType TypeOf(u32 type) {
  switch (type & 0xF0) {
    case kBoxIconStop: return GTK_MESSAGE_ERROR;
    case kBoxIconQuestion: return GTK_MESSAGE_QUESTION;
    case kBoxIconWarning: return GTK_MESSAGE_WARNING;
    case kBoxIconInfo: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
  }
}

gboolean RunScript(gpointer) {
  if (Script) Script();
  return G_SOURCE_REMOVE;
}

gboolean WatchSignals(gpointer) {
  if (HostStopSignalCount() == SignalsAtStart) return G_SOURCE_CONTINUE;
  GtkAnswerMessageBox();
  return G_SOURCE_REMOVE;
}

}  // namespace

int GtkShowMessageBox(u32 type, const char* caption, const char* text) {
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, TypeOf(type), GTK_BUTTONS_OK, "%s",
                                          text ? text : "");
  gtk_window_set_title(GTK_WINDOW(box), caption ? caption : "");
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  // The game's window stays where it was; the box must not hide behind it.
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  Shown = box;
  SignalsAtStart = HostStopSignalCount();
  const guint watch = g_timeout_add(50, WatchSignals, nullptr);
  if (Script) g_idle_add(RunScript, nullptr);
  gtk_dialog_run(GTK_DIALOG(box));
  g_source_remove(watch);
  Shown = nullptr;
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  return 1;
}

void GtkSetMessageBoxScript(HostMessageBoxScript script) { Script = script; }

std::string GtkMessageBoxText() {
  if (!Shown) return "";
  // The labels of the box's message area, as the player reads them.
  std::string text;
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(Shown));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* c = children; c; c = c->next) {
    GtkWidget* w = GTK_WIDGET(c->data);
    if (GTK_IS_LABEL(w) && gtk_widget_get_visible(w)) text += gtk_label_get_text(GTK_LABEL(w));
  }
  g_list_free(children);
  return text;
}

void GtkAnswerMessageBox() {
  if (Shown) gtk_dialog_response(GTK_DIALOG(Shown), GTK_RESPONSE_OK);
}
