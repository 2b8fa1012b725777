// The sound mix against the decoding it rests on: ten seconds of music, five
// looping effects and a voice through the reverb, rendered by the loopback
// mixer on the driven clock, against decoding the same Ogg files alone with
// libvorbisfile. The "cpu_ms_per_s" counter is the process's CPU time per
// second of sound (10 ms is 1 % of one core, 100 times real time).
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/arc_writer.h"
#include "platform/files/ogg_writer.h"
#include "platform/host/host_clock.h"
#include "state/user_settings.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/sound_system.h"

namespace {
constexpr u32 kSeconds = 10;

// CPU time of the whole process: the streams decode on threads of their own.
double ProcessCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::vector<u8> Tone(double hz, u32 ms, u32 channels, u32 rate, std::vector<std::pair<std::string, std::string>> c = {}) {
  size_t frames = size_t(u64(ms) * rate / 1000);
  std::vector<i16> pcm(frames * channels);
  for (size_t f = 0; f < frames; ++f)
    for (u32 ch = 0; ch < channels; ++ch)
      pcm[f * channels + ch] = i16(6000 * std::sin(2 * M_PI * hz * (ch + 1) * double(f) / rate));
  std::vector<u8> out;
  std::string error;
  if (!OggEncode(pcm, channels, rate, c, 0.4f, &out, &error)) std::abort();
  return out;
}

struct Files {
  std::string dir;
  std::vector<std::vector<u8>> oggs;  // music, effect, voice
  Files() {
    char tmpl[] = "/tmp/kelt-sound-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    oggs = {Tone(220, kSeconds * 1000, 2, 44100, {{"LOOPSTART", "0"}, {"LOOPLENGTH", "441000"}}),
            Tone(660, 1500, 2, 44100), Tone(330, kSeconds * 1000, 1, 22050)};
    Write("bgm.arc", {{"MUSIC.OGG", oggs[0]}});
    Write("se.arc", {{"FX.OGG", oggs[1]}});
    Write("voice.arc", {{"VOICE.OGG", oggs[2]}});
  }
  void Write(const char* name, std::vector<ArcInputEntry> entries) {
    std::vector<u8> bytes;
    std::string error;
    if (!ArcBuild(entries, &bytes, &error)) std::abort();
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
};

Files& TheFiles() {
  static Files f;
  return f;
}

void BM_MixMusicEffectsVoice(benchmark::State& state) {
  Files& f = TheFiles();
  std::memset(&GameSettings, 0, sizeof GameSettings);
  GameSettings.InstallType = 2;
  std::snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", f.dir.c_str());
  HostClockDrive(1000);
  SoundSystemObject = InitSoundSystem(new SoundSystem(), nullptr, 0);
  if (SoundSystemObject->status) {
    state.SkipWithError("no loopback mixer");
    return;
  }
  double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    PlayBgm("music.ogg", 0, 800, 0, 0, -1, 0);
    for (int c = 0; c < 5; ++c) PlaySeOrVoice(c, "fx.ogg", 0, 600, -1, 0, 0, u32(c) * 100, c * 400 - 800, 0);
    PlaySeOrVoice(0, "voice.ogg", 1, 1000, 0, 0, 0, 0, 0, 8);
    for (u32 ms = 0; ms < kSeconds * 1000; ms += 15) {
      HostClockAdvance(15);
      AdvanceSoundClock(HostTimeMs());
    }
  }
  // Milliseconds of the process's CPU per second of sound; 10 is 1 % of a core.
  state.counters["cpu_ms_per_s"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / (double(kSeconds) * state.iterations());
  DeleteSoundSystem(SoundSystemObject);
  SoundSystemObject = nullptr;
  HostClockRelease();
}
BENCHMARK(BM_MixMusicEffectsVoice)->Unit(benchmark::kMillisecond)->Iterations(3);

// Real time: from the voice command's call to the first sample handed to the
// mixer (the ring playing). What the listener hears comes one mixer period
// later.
void BM_VoiceStartToMixer(benchmark::State& state) {
  Files& f = TheFiles();
  std::memset(&GameSettings, 0, sizeof GameSettings);
  GameSettings.InstallType = 2;
  std::snprintf(GameSettings.InstallDir, sizeof GameSettings.InstallDir, "%s", f.dir.c_str());
  for (u32& v : GameSettings.Volume) v = 1000;
  SoundSystemObject = InitSoundSystem(new SoundSystem(), nullptr, 0);
  if (SoundSystemObject->status) {
    state.SkipWithError("no sound device (ALSOFT_DRIVERS=null opens one)");
    return;
  }
  for (auto _ : state) {
    PlaySeOrVoice(0, "voice.ogg", 1, 1000, 0, 0, 0, 0, 0, 0);
    SoundStream* s = SoundSystemObject->device->slots[10];
    for (;;) {
      std::lock_guard<std::mutex> g(s->lock);
      if (!s->firstPlayPending || s->state == kStreamFailed) break;
    }
  }
  DeleteSoundSystem(SoundSystemObject);
  SoundSystemObject = nullptr;
}
BENCHMARK(BM_VoiceStartToMixer)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Memory {
  const std::vector<u8>* data;
  size_t at;
};
size_t MemRead(void* p, size_t size, size_t n, void* src) {
  auto* m = static_cast<Memory*>(src);
  size_t want = std::min(size * n, m->data->size() - m->at);
  std::memcpy(p, m->data->data() + m->at, want);
  m->at += want;
  return size ? want / size : 0;
}

// The same decoding work: the music and the voice once for ten seconds, the
// effect on five channels as many times as the argument says: as often as
// they loop it in that time (7), or once each, which is what the mix decodes
// now that a short loop plays again from memory (1).
void BM_DecodeSameFilesAlone(benchmark::State& state) {
  Files& f = TheFiles();
  std::vector<char> pcm(8192);
  double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    const std::pair<int, int> plays[] = {{0, 1}, {1, 5 * int(state.range(0))}, {2, 1}};
    for (auto [file, times] : plays) {
      for (int k = 0; k < times; ++k) {
        Memory m{&f.oggs[size_t(file)], 0};
        OggVorbis_File vf;
        ov_callbacks cb = {MemRead, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) std::abort();
        int section = 0;
        while (ov_read(&vf, pcm.data(), int(pcm.size()), 0, 2, 1, &section) > 0) {
        }
        ov_clear(&vf);
      }
    }
  }
  state.counters["cpu_ms_per_s"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / (double(kSeconds) * state.iterations());
}
BENCHMARK(BM_DecodeSameFilesAlone)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->ArgName("effect_passes")
    ->Arg(int(std::ceil(kSeconds / 1.5)))
    ->Arg(1);
}  // namespace
