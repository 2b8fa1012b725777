// Opens random bytes as a sound entry through the stream's own Ogg callbacks
// and decodes all of it, looping twice through its loop points (the second
// time from the kept loop range when it is short enough).
#include <cstdio>

#include "platform/host/host_sound.h"
#include "platform/sound/sound_stream.h"

namespace {
HostSoundDevice* Device() {
  static HostSoundDevice* d = HostOpenLoopbackSoundDevice(44100);
  return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!Device() || size == 0) return 0;
  // The bytes stand as a whole entry, read through a stream over memory.
  FILE* f = fmemopen(const_cast<u8*>(data), size, "rb");
  if (!f) return 0;
  auto* s = new SoundStream();
  s->entry = ArcStream{u32(size), f, 0};
  if (s->entry.file) {
    s->source = {s->entry.start, s->entry.size, s->entry.file};
    s->device = Device();
    s->loops = 2;
    if (OpenOggStream(s)) {
      for (int chunks = 0; chunks < 400; ++chunks) {
        int r = DecodeOggChunk(s);
        s->chunkReady = 0;
        s->pcmLength = 0;
        if (r != 0) continue;
        if (s->loops == 0 || !JumpToLoopStart(s)) break;
        --s->loops;
      }
    }
    HostDestroySoundBuffer(s->buffer);
    s->buffer = nullptr;
  }
  CloseOggFile(s);
  ArcCloseEntry(&s->entry);
  delete s;
  return 0;
}
