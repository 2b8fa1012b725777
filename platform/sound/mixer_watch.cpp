/*
 * Puts a watch into its no-mixer state; the caller keeps ownership, and only closing accepts a
 * null watch.
 */
#include "platform/sound/mixer_watch.h"

#include <cstring>

MixerWatch* MixerWatchObject;

MixerWatch* OpenMixer(MixerWatch* watch, HostWindow* window) {
  watch->words[0] = watch->words[1] = -1;
  watch->handle = nullptr;
  memset(watch->caps, 0, sizeof(watch->caps));
  return watch;
}

void CloseMixer(MixerWatch* watch) {
  if (watch) watch->handle = nullptr;
}
