/*
 * Copies the host's monitors into a list and answers rectangle queries on that copy by index. The
 * list does not follow later display changes; it has to be built again to see them.
 */
#include "state/monitor_list.h"

#include "platform/host/host_monitors.h"
#include "platform/host/sjis.h"

void BuildMonitorList(MonitorList* list) {
  list->count = 0;
  list->monitors.clear();
  for (const HostMonitor& m : HostListMonitors()) {
    MonitorInfo info = {};
    // Moved to the origin so that only the extent remains: bounds from 1920 to 3840 across and 0
    // to 1080 down give {0, 0, 1920, 1080}.
    info.size = Rect{0, 0, m.bounds.right - m.bounds.left, m.bounds.bottom - m.bounds.top};
    info.workSize = Rect{0, 0, m.workArea.right - m.workArea.left, m.workArea.bottom - m.workArea.top};
    info.rect = m.bounds;
    SjisCopyBounded(info.adapterDescription, sizeof info.adapterDescription, Utf8ToSjis(m.name).c_str());
    list->monitors.push_back(info);
    list->count++;
  }
}

void FreeMonitorList(MonitorList* list) {
  list->count = 0;
  list->monitors.clear();
  list->monitors.shrink_to_fit();
}

int GetMonitorSize(u32 index, const MonitorList* list, Rect* out) {
  // An index past the end, or any index into an empty list, returns 0 and leaves *out untouched.
  if (index >= list->count || index >= list->monitors.size()) return 0;
  *out = list->monitors[index].size;
  return 1;
}

int GetMonitorWorkSize(u32 index, const MonitorList* list, Rect* out) {
  if (index >= list->count || index >= list->monitors.size()) return 0;
  *out = list->monitors[index].workSize;
  return 1;
}

int GetMonitorRect(u32 index, const MonitorList* list, Rect* out) {
  if (index >= list->count || index >= list->monitors.size()) return 0;
  *out = list->monitors[index].rect;
  return 1;
}
