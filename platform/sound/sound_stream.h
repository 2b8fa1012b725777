// One playing sound: an Ogg Vorbis entry decoded in chunks on a thread of
// its own into a five-second looping ring of the host's sound output. The
// main thread controls it through the functions below (they take the
// stream's lock) and by deleting it, which joins the thread first.
#pragma once
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files/arc_archive.h"
#include "platform/host/kelt_types.h"
#include "platform/sound/sound_clock.h"

struct HostSoundDevice;
struct HostSoundBuffer;

enum SoundStreamState : i32 {
  kStreamPlaying = 0,
  kStreamDraining = 1,
  kStreamStopped = 2,
  kStreamStarting = 3,
  kStreamFailed = 4,
};

constexpr u32 kStreamTickMs = 16;
// A stream that only plays on (its ring full, nothing fading or asked of it)
// looks at its ring this seldom; any request wakes it at once. The mixer
// still holds more than this in hand.
constexpr u32 kStreamRestMs = 3 * kStreamTickMs;
constexpr u32 kOggReadBytes = 8192;
constexpr u32 kStreamChunkTarget = 882000 / 16 - 8202;  // 46,923 bytes: a quarter second of CD audio
constexpr i32 kAttenuationSilence = -10000;

enum LoopPcmState : u32 {
  kLoopPcmCollecting = 0,  // the first pass is filling it
  kLoopPcmOff = 1,         // not kept (no loop, too long, or the pass broke off)
  kLoopPcmReady = 2,       // holds the whole loop range
  kLoopPcmReplaying = 3,   // chunks come from it, not the decoder
};

// What the Ogg callbacks read: the archive entry's bytes only.
struct OggDataSource {
  u64 start;
  u32 size;
  FILE* file;
};

struct SoundStream {
  // Set before the thread starts, then read-only.
  ArcStream entry = {};
  HostSoundDevice* device = nullptr;
  u32 globalFocus = 0;
  u32 startDelayMs = 0;
  u32 createdAt = 0;
  std::thread thread;   // real time only; in lockstep the main thread steps the stream
  SoundTicker ticker;
  bool launched = false;  // the stream got going (its entry opened); false: failed at once
  u32 phase = 0;          // the thread's: 0 start delay, 1 open, 2 playing, 3 over

  std::atomic<i32> state{kStreamStarting};
  std::atomic<u32> finished{0};

  std::mutex lock;  // guards the requests and parameters below
  std::condition_variable openedCv;  // the thread got past opening the entry (or gave up)
  u32 stopRequest = 0;
  u32 paused = 0;
  u32 pauseTime = 0;       // clock at the last pause
  u32 delayShift = 0;      // paused time spent inside the start delay
  i32 fade = 0;            // 0 none, 1 fade-in, -1 fade-out
  u32 fadeStart = 0, fadeTime = 0;
  i32 volume = 0;          // 0-1000
  i32 pan = 0;             // -1000..1000
  u32 panChanged = 0;
  u32 volumeChangeRequested = 0, tweenActive = 0;
  i32 tweenTarget = 0;
  u32 tweenStart = 0, tweenTime = 0;
  i32 reverbPreset = 0;
  HostSoundBuffer* buffer = nullptr;  // made and released by the thread
  u32 firstPlayPending = 1;
  u64 playedBytes = 0;                // since the start, folded back at loop jumps
  u32 channels = 0, rate = 0;         // the stream's format once open
  double lengthBytes = 0;             // what GetStreamLength reports once open

  // The thread's own.
  i32 loops = 0;  // -1 endless, 0 once, n more times
  u32 loopStart = 0, loopLength = 0;  // samples
  u32 bufferBytes = 0;
  u32 writeCursor = 0;
  u64 writtenTotal = 0, playTotal = 0, endTotal = 0;
  u32 lastPlay = 0;
  u32 chunkTarget = 0;
  u32 endSeen = 0, chunkReady = 0, opened = 0, draining = 0;
  u64 decodedPosition = 0;
  u64 totalSamples = 0;
  u32 loopJumps = 0;  // loop jumps whose fold of the played bytes is still due
  // A loop range no longer than the ring is kept as decoded on the first pass
  // and played again from memory: a short looping effect costs its decode once.
  std::vector<u8> loopPcm;
  u32 loopPcmState = 0;  // kLoopPcm*
  u32 loopPcmAt = 0;     // next byte to replay
  OggDataSource source = {};
  OggVorbis_File ogg = {};
  std::vector<u8> pcm;
  u32 pcmLength = 0;
};

SoundStream* InitSoundStream(SoundStream* stream, const char* entryName, HostSoundDevice* device, u32 globalFocus,
                             const char* archive, i32 volume, i32 loops, int fadeIn, u32 fadeMs, const char* folder,
                             u32 startDelayMs, i32 pan, i32 reverbPreset);
void DestroySoundStream(SoundStream* stream);
void DeleteSoundStream(SoundStream* stream);
void PauseSoundStream(SoundStream* stream, int paused);
// 0 ms fades out at once; 1 when a fade-out was started.
int FadeOutSoundStream(SoundStream* stream, u32 ms);
// A volume request: to volume over ms (0: at the next tick).
void SetSoundStreamVolume(SoundStream* stream, i32 volume, u32 ms);
void SetSoundStreamPan(SoundStream* stream, i32 pan);
float GetStreamPosition(SoundStream* stream);  // seconds played
float GetStreamLength(SoundStream* stream);    // bytes of PCM
// Starting, playing, or draining and not yet finished.
int IsStreamSounding(SoundStream* stream);
int IsStreamFadingOut(SoundStream* stream);
int IsStreamTweening(SoundStream* stream);

i32 VolumeToAttenuation(i32 volume);
i32 PanToAttenuation(i32 pan);

// The thread's steps, and the Ogg callbacks over an archive entry.
void StreamThreadProc(SoundStream* stream);
bool StreamStep(SoundStream* stream);    // one tick; false once the stream is over
// How long the thread sleeps after a tick: a tick while anything moves (the
// ring filling or draining, a fade, a tween, a request, a pause), a rest
// while the ring is full and the stream only plays on.
u32 StreamRestMs(SoundStream* stream);
void StreamFinish(SoundStream* stream);  // the ring goes, once
int OpenOggStream(SoundStream* stream);
int DecodeOggChunk(SoundStream* stream);
// Back to the loop start after the end of the data: 0 when that cannot be done.
int JumpToLoopStart(SoundStream* stream);
void FeedStreamBuffer(SoundStream* stream);
void CloseOggFile(SoundStream* stream);
size_t OggReadCallback(void* ptr, size_t size, size_t count, void* source);
int OggSeekCallback(void* source, ogg_int64_t offset, int whence);
long OggTellCallback(void* source);
