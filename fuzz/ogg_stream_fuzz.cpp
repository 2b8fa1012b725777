// Opens random bytes as a sound entry through the stream's own Ogg callbacks
// and decodes all of it, looping once through its loop points.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/host_sound.h"
#include "platform/sound/sound_stream.h"

namespace {
HostSoundDevice* Device() {
  static HostSoundDevice* d = HostOpenLoopbackSoundDevice(44100);
  return d;
}
std::string Dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/ogg_fuzz_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!Device()) return 0;
  std::string path = Dir() + "/f.ogg";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  auto* s = new SoundStream();
  ArcOpenEntry(nullptr, &s->entry, "f.ogg", Dir().c_str());
  if (s->entry.file) {
    s->source = {s->entry.start, s->entry.size, s->entry.file};
    s->device = Device();
    s->loops = 1;
    if (OpenOggStream(s)) {
      for (int chunks = 0; chunks < 400; ++chunks) {
        int r = DecodeOggChunk(s);
        s->chunkReady = 0;
        s->pcmLength = 0;
        if (r != 0) continue;
        if (s->loops == 0 || ov_pcm_seek(&s->ogg, s->loopStart) != 0) break;
        s->loops = 0;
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
