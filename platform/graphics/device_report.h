// The device report "info.txt": what the renderer is and can do, written into
// the current folder when chip drawing fails so that a player can send it in.
#pragma once
#include <string>

#include "platform/host/host_renderer.h"
#include "platform/host/kelt_types.h"

// The report's bytes for a renderer (null: no renderer), lines ending in CR LF.
std::string BuildDeviceReport(const HostRendererInfo* info);
// Writes "info.txt" anew; a report that cannot be written is said on standard error.
void WriteDeviceInfo();
