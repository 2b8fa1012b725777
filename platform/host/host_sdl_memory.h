// Where SDL takes its memory (see host_sdl_memory.cpp).
#pragma once
#include <cstddef>

// Has SDL map its full-screen pictures on large-page bounds. Called before
// the video starts; memory SDL took earlier is freed where it came from.
void HostUseSdlLargeBlocks();
// A zeroed block of at least bytes on large-page bounds, for a full-screen
// picture of the host's own (null when memory runs out); given back with
// HostUnmapLargeBlock.
void* HostMapLargeBlock(size_t bytes);
void HostUnmapLargeBlock(void* block);
