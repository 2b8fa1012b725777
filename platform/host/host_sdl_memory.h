// Where SDL takes its memory (see host_sdl_memory.cpp).
#pragma once

// Has SDL map its full-screen pictures on large-page bounds. Called before
// the video starts; memory SDL took earlier is freed where it came from.
void HostUseSdlLargeBlocks();
