// The list of monitors the window and the start-up dialog choose from.
#pragma once
#include <vector>

#include "platform/host/kelt_types.h"

struct MonitorInfo {
  Rect size;                     // {0, 0, width, height}
  Rect workSize;                 // {0, 0, work-area width, work-area height}
  Rect rect;                     // the monitor in desktop coordinates
  char adapterDescription[128];  // Shift-JIS, shown in the start-up dialog
};

struct MonitorList {
  u32 count;
  std::vector<MonitorInfo> monitors;
};

// Fills the list from the system, in the system's order.
void BuildMonitorList(MonitorList* list);
void FreeMonitorList(MonitorList* list);

// 1 and the rectangle when index < count, else 0.
int GetMonitorSize(u32 index, const MonitorList* list, Rect* out);
int GetMonitorWorkSize(u32 index, const MonitorList* list, Rect* out);
int GetMonitorRect(u32 index, const MonitorList* list, Rect* out);
