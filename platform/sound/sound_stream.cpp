#include "platform/sound/sound_stream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_clock.h"
#include "platform/host/host_sound.h"

namespace {
constexpr u32 kRingSeconds = 5;
constexpr int kMaxHolesInARow = 64;  // a damaged page reports a hole; a run of them is no stream

bool IsSounding(i32 state, u32 finished) {
  return state == kStreamStarting || state == kStreamPlaying || (state == kStreamDraining && !finished);
}

// A comment value as a sample count: digits only, below 2^31.
u32 LoopComment(vorbis_comment* vc, const char* tag) {
  char* v = vorbis_comment_query(vc, tag, 0);
  if (!v || !*v) return 0;
  char* end = nullptr;
  errno = 0;
  unsigned long n = strtoul(v, &end, 10);
  if (errno || *end || v[0] == '-' || n > 0x7FFFFFFFul) return 0;
  return u32(n);
}

// The byte after the loop range of the decoded data: the loop's end, or the
// stream's end when it loops without a length.
u64 LoopEnd(const SoundStream* s) {
  return (s->loopLength ? u64(s->loopStart) + s->loopLength : s->totalSamples) * s->channels * 2;
}

void SetBufferVolume(SoundStream* s, i32 volume) {
  HostSoundBufferSetVolume(s->buffer, VolumeToAttenuation(volume));
}
}  // namespace

i32 VolumeToAttenuation(i32 v) {
  v = std::clamp(v, 0, 1000);
  if (v == 0) return kAttenuationSilence;
  return i32(std::trunc(std::log10(v * 0.001) * 3320.0000000000005));
}

i32 PanToAttenuation(i32 p) {
  p = std::clamp(p, -1000, 1000);
  if (p == 0) return 0;
  if (p < 0) return VolumeToAttenuation(p + 1000);
  return -VolumeToAttenuation(1000 - p);
}

// ---- Ogg callbacks over the entry's bytes ---------------------------------

size_t OggReadCallback(void* ptr, size_t size, size_t count, void* src) {
  auto* d = static_cast<OggDataSource*>(src);
  if (!size || !count || !d->file) return 0;
  i64 at = ftello(d->file);
  if (at < 0) return 0;
  u64 pos = u64(at) - d->start;
  u64 left = pos < d->size ? d->size - pos : 0;
  size_t want = size * count;
  if (want > left) {
    std::memset(ptr, 0, want);
    want = size_t(left);
  }
  size_t got = fread(ptr, 1, want, d->file);
  return got / size;
}

int OggSeekCallback(void* src, ogg_int64_t offset, int whence) {
  auto* d = static_cast<OggDataSource*>(src);
  if (!d->file) return -1;
  i64 base;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = ftello(d->file) - i64(d->start); break;
    case SEEK_END: base = d->size; break;
    default: return -1;
  }
  i64 target = base + offset;
  if (target < 0 || target > i64(d->size)) return -1;  // never outside the entry
  return fseeko(d->file, off_t(d->start + u64(target)), SEEK_SET) == 0 ? 0 : -1;
}

long OggTellCallback(void* src) {
  auto* d = static_cast<OggDataSource*>(src);
  if (!d->file) return -1;
  return long(ftello(d->file) - i64(d->start));
}

// ---- the stream's thread --------------------------------------------------

void CloseOggFile(SoundStream* s) {
  if (s->opened) ov_clear(&s->ogg);
  s->opened = 0;
}

int OpenOggStream(SoundStream* s) {
  CloseOggFile(s);
  ov_callbacks cb = {OggReadCallback, OggSeekCallback, nullptr, OggTellCallback};
  if (ov_open_callbacks(&s->source, &s->ogg, nullptr, 0, cb) != 0) return 0;
  s->opened = 1;
  vorbis_info* vi = ov_info(&s->ogg, -1);
  // The ring must hold several chunks: mono or stereo, 8-192 kHz.
  if (!vi || vi->channels < 1 || vi->channels > 2 || vi->rate < 8000 || vi->rate > 192000) return 0;
  u32 channels = u32(vi->channels), rate = u32(vi->rate), block = channels * 2;
  ogg_int64_t total = ov_pcm_total(&s->ogg, -1);
  s->totalSamples = total > 0 ? u64(total) : 0;
  s->loopStart = LoopComment(ov_comment(&s->ogg, -1), "LOOPSTART");
  s->loopLength = LoopComment(ov_comment(&s->ogg, -1), "LOOPLENGTH");
  // Loop points outside the stream would loop into nothing: play it whole instead.
  if (s->loopStart >= s->totalSamples) s->loopStart = s->loopLength = 0;
  if (u64(s->loopStart) + s->loopLength > s->totalSamples) s->loopLength = 0;
  s->bufferBytes = kRingSeconds * rate * block;
  s->chunkTarget = std::min(kStreamChunkTarget, s->bufferBytes / 2 - kOggReadBytes);
  s->pcm.assign(s->chunkTarget + kOggReadBytes, 0);
  HostSoundBuffer* buffer = HostCreateSoundBuffer(s->device, channels, rate, s->bufferBytes, s->globalFocus != 0);
  if (!buffer) return 0;

  std::lock_guard<std::mutex> g(s->lock);
  s->buffer = buffer;
  s->channels = channels;
  s->rate = rate;
  bool loopRange = s->loops != 0 && s->loopLength;
  s->lengthBytes = double(loopRange ? u64(s->loopStart) + s->loopLength : s->totalSamples) * block;
  if (s->fade) {
    HostSoundBufferSetVolume(buffer, kAttenuationSilence);
    s->fadeStart = SoundClockNow();
  } else {
    SetBufferVolume(s, s->volume);
  }
  HostSoundBufferSetPan(buffer, PanToAttenuation(s->pan));
  s->panChanged = 0;
  s->firstPlayPending = 1;
  s->writeCursor = 0;
  s->writtenTotal = s->playTotal = s->endTotal = 0;
  s->playedBytes = 0;
  s->decodedPosition = 0;
  s->chunkReady = s->pcmLength = 0;
  s->loopPcm.clear();
  s->loopPcmAt = 0;
  const u64 loopBytes = LoopEnd(s) - u64(s->loopStart) * block;
  s->loopPcmState = (s->loops != 0 && loopBytes && loopBytes <= s->bufferBytes) ? kLoopPcmCollecting : kLoopPcmOff;
  if (s->reverbPreset > 0 && s->reverbPreset < kHostReverbPresets) HostSoundBufferSetReverb(buffer, s->reverbPreset);
  return 1;
}

namespace {
// Replays the kept loop range; 0 once its end is in the chunk.
int ReplayLoopChunk(SoundStream* s) {
  u32 n = std::min<u32>(s->chunkTarget, u32(s->loopPcm.size()) - s->loopPcmAt);
  std::memcpy(s->pcm.data(), s->loopPcm.data() + s->loopPcmAt, n);
  s->loopPcmAt += n;
  s->pcmLength = n;
  s->decodedPosition += n;
  if (n) s->chunkReady = 1;
  return s->loopPcmAt < s->loopPcm.size() ? 1 : 0;
}

// Keeps the part of the chunk just decoded that lies in the loop range. The
// range is only kept whole: a chunk that does not follow on gives it up.
void KeepLoopPcm(SoundStream* s, u64 chunkStart, bool atEnd) {
  if (s->loopPcmState != kLoopPcmCollecting) return;
  const u64 from = u64(s->loopStart) * s->channels * 2, to = LoopEnd(s);
  const u64 a = std::max(chunkStart, from), b = std::min(chunkStart + s->pcmLength, to);
  if (a < b) {
    if (a - from != s->loopPcm.size()) {
      s->loopPcmState = kLoopPcmOff;
    } else {
      const u8* p = s->pcm.data() + (a - chunkStart);
      s->loopPcm.insert(s->loopPcm.end(), p, p + (b - a));
    }
  }
  if (atEnd && s->loopPcmState == kLoopPcmCollecting)
    s->loopPcmState = (s->decodedPosition == to && s->loopPcm.size() == to - from) ? kLoopPcmReady : kLoopPcmOff;
  if (s->loopPcmState == kLoopPcmOff) std::vector<u8>().swap(s->loopPcm);
}
}  // namespace

int DecodeOggChunk(SoundStream* s) {
  if (s->chunkReady) return 2;
  if (s->loopPcmState == kLoopPcmReplaying) return ReplayLoopChunk(s);
  const u32 block = s->channels * 2;
  const u64 loopEnd = (s->loopLength && s->loops != 0) ? (u64(s->loopStart) + s->loopLength) * block : 0;
  const u64 chunkStart = s->decodedPosition;
  int result = 1, holes = 0;
  while (s->pcmLength < s->chunkTarget) {
    int section = 0;
    long n = ov_read(&s->ogg, reinterpret_cast<char*>(s->pcm.data() + s->pcmLength), int(kOggReadBytes), 0, 2, 1,
                     &section);
    if (n == OV_HOLE && ++holes < kMaxHolesInARow) continue;
    if (n < 0) {
      // Damaged beyond a hole: what was decoded plays out, then the stream ends.
      s->loops = 0;
      result = 0;
      break;
    }
    if (n == 0) {
      result = 0;
      break;
    }
    holes = 0;
    s->pcmLength += u32(n) - u32(n) % block;
    if (loopEnd && s->decodedPosition + s->pcmLength >= loopEnd) {
      s->pcmLength = u32(loopEnd - s->decodedPosition);
      result = 0;
      break;
    }
  }
  s->decodedPosition += s->pcmLength;
  if (s->pcmLength) s->chunkReady = 1;
  KeepLoopPcm(s, chunkStart, result == 0);
  return result;
}

int JumpToLoopStart(SoundStream* s) {
  // The last of counted passes plays on past the loop range to the end of
  // the data, which only the decoder has.
  const u32 block = s->channels * 2;
  const bool outro = s->loops == 1 && s->loopLength && LoopEnd(s) < s->totalSamples * block;
  const bool kept = s->loopPcmState == kLoopPcmReady || s->loopPcmState == kLoopPcmReplaying;
  if (kept && !outro) {
    s->loopPcmState = kLoopPcmReplaying;
    s->loopPcmAt = 0;
  } else {
    if (kept) s->loopPcmState = kLoopPcmReady;
    if (ov_pcm_seek(&s->ogg, s->loopStart) != 0) return 0;
  }
  s->decodedPosition = u64(s->loopStart) * block;
  return 1;
}

namespace {
// Takes in how far the ring has played since the last look. Caller holds the
// stream's lock.
void TakePlayCursor(SoundStream* s) {
  const u32 block = s->channels * 2;
  const i32 state = s->state.load();
  if (!s->firstPlayPending) {
    u32 play = HostSoundBufferPosition(s->buffer);
    u32 delta = (play + s->bufferBytes - s->lastPlay) % s->bufferBytes;
    s->lastPlay = play;
    s->playTotal += delta;
    if (state == kStreamPlaying || (state == kStreamDraining && !s->finished)) {
      s->playedBytes += delta;
      // A track with a loop start and no loop length folds back to its loop
      // start at its end, like one with both: the position stays inside the
      // music that is heard.
      if (s->endSeen && s->loopJumps) {
        u64 end = LoopEnd(s);
        u64 span = end - u64(s->loopStart) * block;
        if (s->playedBytes > end && span) {
          s->playedBytes -= span;
          --s->loopJumps;
        }
      }
    }
    if (s->playTotal > s->writtenTotal) {
      // The cursor overtook the writer (a long stall): write on right at it.
      s->writtenTotal = s->playTotal;
      s->writeCursor = play;
    }
  }
}
}  // namespace

// Caller holds the stream's lock.
void FeedStreamBuffer(SoundStream* s) {
  const i32 state = s->state.load();
  TakePlayCursor(s);
  u32 freeBytes = u32(s->bufferBytes - (s->writtenTotal - s->playTotal));
  if (s->chunkReady && (s->writtenTotal == 0 || freeBytes > s->pcmLength)) {
    HostSoundBufferWrite(s->buffer, s->writeCursor, s->pcm.data(), s->pcmLength);
    s->writeCursor = (s->writeCursor + s->pcmLength) % s->bufferBytes;
    s->writtenTotal += s->pcmLength;
    freeBytes -= std::min(freeBytes, s->pcmLength);
    s->chunkReady = 0;
    s->pcmLength = 0;
    if (state == kStreamDraining) s->endTotal = s->writtenTotal;
  }
  if (s->firstPlayPending && s->writtenTotal && !s->paused) {
    HostSoundBufferPlay(s->buffer);
    s->firstPlayPending = 0;
    s->lastPlay = 0;
  }
  if (state == kStreamDraining && !s->chunkReady && !s->finished) {
    if (!s->endTotal) s->endTotal = s->writtenTotal;
    // A stream that never held a sample has nothing to play out.
    const bool empty = s->endTotal == 0;
    // Silence behind the end, so the ring never plays old data again.
    if (freeBytes) {
      HostSoundBufferWrite(s->buffer, s->writeCursor, nullptr, freeBytes);
      s->writeCursor = (s->writeCursor + freeBytes) % s->bufferBytes;
      s->writtenTotal += freeBytes;
    }
    if (empty || (s->playTotal >= s->endTotal && !s->firstPlayPending)) {
      s->finished = 1;
      HostSoundBufferSetVolume(s->buffer, kAttenuationSilence);
    }
  }
}

namespace {
// Volume requests, tweens and fades for one tick. Caller holds the lock.
void ApplyLevels(SoundStream* s) {
  const u32 now = SoundClockNow();
  if (s->panChanged) {
    HostSoundBufferSetPan(s->buffer, PanToAttenuation(s->pan));
    s->panChanged = 0;
  }
  if (s->volumeChangeRequested) {
    if (s->fade) {
      s->volume = s->tweenTarget;
      s->volumeChangeRequested = s->tweenActive = 0;
    } else if (s->tweenActive && s->tweenTime) {
      u32 elapsed = std::min(TimeSince(now, s->tweenStart), s->tweenTime);
      i64 level = s->volume + i64(s->tweenTarget - s->volume) * elapsed / s->tweenTime;
      SetBufferVolume(s, i32(level));
      if (elapsed >= s->tweenTime) {
        s->volume = s->tweenTarget;
        s->volumeChangeRequested = s->tweenActive = 0;
      }
    } else {
      s->volume = s->tweenTarget;
      SetBufferVolume(s, s->volume);
      s->volumeChangeRequested = s->tweenActive = 0;
    }
  }
  if (s->fade) {
    u32 elapsed = std::min(TimeSince(now, s->fadeStart), s->fadeTime);
    i64 level;
    if (s->fadeTime == 0) level = s->fade < 0 ? 0 : s->volume;  // a zero fade is already over
    else if (s->fade < 0) level = s->volume - i64(s->volume) * elapsed / s->fadeTime;
    else level = i64(s->volume) * elapsed / s->fadeTime;
    SetBufferVolume(s, i32(std::clamp<i64>(level, 0, 1000)));
    if (elapsed >= s->fadeTime) {
      if (s->fade < 0) s->state = kStreamStopped;
      s->fade = 0;
    }
  }
  if (s->finished) HostSoundBufferSetVolume(s->buffer, kAttenuationSilence);
}

// The start delay: true once it has passed. Paused time does not count, so
// a paused game keeps its delayed sounds quiet.
bool StartDelayOver(SoundStream* s) {
  std::lock_guard<std::mutex> g(s->lock);
  u32 now = SoundClockNow();
  return !s->paused && TimeSince(now, s->createdAt + s->delayShift) >= s->startDelayMs;
}

// Ended while still waiting: a stop request or a finished fade-out.
bool EndedInDelay(SoundStream* s) {
  std::lock_guard<std::mutex> g(s->lock);
  return s->stopRequest || (s->fade < 0 && TimeSince(SoundClockNow(), s->fadeStart) >= s->fadeTime);
}

// A length asked for while the stream opens waits for this.
void TellOpened(SoundStream* s) {
  { std::lock_guard<std::mutex> g(s->lock); }
  s->openedCv.notify_all();
}

}  // namespace

u32 StreamRestMs(SoundStream* s) {
  std::lock_guard<std::mutex> g(s->lock);
  const bool steady = s->phase == 2 && s->state.load() == kStreamPlaying && s->chunkReady && !s->paused &&
                      !s->firstPlayPending && !s->stopRequest && !s->fade && !s->volumeChangeRequested &&
                      !s->panChanged;
  return steady ? kStreamRestMs : kStreamTickMs;
}

namespace {

// Real time: a request of the main thread is taken at once, not at the
// next tick.
void WakeStream(SoundStream* s) {
  if (s->thread.joinable()) SoundClockWake(&s->ticker);
}

// One tick; false ends the thread.
bool StreamTick(SoundStream* s) {
  {
    std::lock_guard<std::mutex> g(s->lock);
    i32 st = s->state.load();
    if (s->stopRequest || (st == kStreamDraining && s->finished)) {
      s->state = kStreamStopped;
      return false;
    }
    if (st == kStreamStopped || st == kStreamFailed) return false;
    if (s->paused) return true;
  }
  if (s->state == kStreamPlaying && DecodeOggChunk(s) == 0) {
    s->endSeen = 1;
    if (s->loops == 0) {
      s->state = kStreamDraining;
    } else if (JumpToLoopStart(s)) {
      ++s->loopJumps;
      if (s->loops > 0) --s->loops;
    } else {
      s->loops = 0;
      s->state = kStreamDraining;
    }
  }
  std::lock_guard<std::mutex> g(s->lock);
  FeedStreamBuffer(s);
  ApplyLevels(s);
  return true;
}
}  // namespace

bool StreamStep(SoundStream* s) {
  switch (s->phase) {
    case 0:
      if (EndedInDelay(s)) {
        s->state = kStreamStopped;
        s->phase = 3;
        TellOpened(s);
        return false;
      }
      if (s->startDelayMs && !StartDelayOver(s)) return true;
      s->phase = 1;
      [[fallthrough]];
    case 1:
      s->state = OpenOggStream(s) ? kStreamPlaying : kStreamFailed;
      s->phase = 2;
      TellOpened(s);
      [[fallthrough]];
    case 2:
      if (StreamTick(s)) return true;
      s->phase = 3;
      return false;
    default:
      return false;
  }
}

void StreamFinish(SoundStream* s) {
  std::lock_guard<std::mutex> g(s->lock);
  if (s->buffer) {
    HostSoundBufferStop(s->buffer);
    HostDestroySoundBuffer(s->buffer);
    s->buffer = nullptr;
  }
}

void StreamThreadProc(SoundStream* s) {
  while (StreamStep(s)) SoundClockSleep(&s->ticker, StreamRestMs(s));
  StreamFinish(s);
  TellOpened(s);
}

namespace {
bool StepOwner(void* owner) { return StreamStep(static_cast<SoundStream*>(owner)); }
void FinishOwner(void* owner) { StreamFinish(static_cast<SoundStream*>(owner)); }
}  // namespace

// ---- the main thread's side -----------------------------------------------

SoundStream* InitSoundStream(SoundStream* s, const char* entryName, HostSoundDevice* device, u32 globalFocus,
                             const char* archive, i32 volume, i32 loops, int fadeIn, u32 fadeMs, const char* folder,
                             u32 startDelayMs, i32 pan, i32 reverbPreset) {
  s->state = kStreamStarting;
  ArcOpenEntry(archive, &s->entry, entryName, folder);
  if (!s->entry.file || !device) {
    s->state = kStreamFailed;
    return s;
  }
  s->source = {s->entry.start, s->entry.size, s->entry.file};
  s->device = device;
  s->globalFocus = globalFocus;
  s->volume = std::clamp(volume, 0, 1000);
  s->pan = std::clamp(pan, -1000, 1000);
  s->loops = loops < -1 ? -1 : loops;
  s->fade = fadeIn ? 1 : 0;
  s->fadeTime = fadeMs;
  s->startDelayMs = startDelayMs;
  s->reverbPreset = reverbPreset;
  s->createdAt = SoundClockNow();
  s->launched = true;
  if (SoundClockLockstep()) {
    // The first tick now, as a thread would take it; later ones on the clock.
    s->ticker.step = StepOwner;
    s->ticker.end = FinishOwner;
    s->ticker.owner = s;
    if (StreamStep(s)) SoundClockAdd(&s->ticker);
    else StreamFinish(s);
  } else {
    s->thread = std::thread(StreamThreadProc, s);
  }
  return s;
}

void DestroySoundStream(SoundStream* s) {
  {
    std::lock_guard<std::mutex> g(s->lock);
    s->stopRequest = 1;
    if (s->buffer) HostSoundBufferSetVolume(s->buffer, kAttenuationSilence);
  }
  if (s->thread.joinable()) {
    SoundClockWake(&s->ticker);
    s->thread.join();
  } else if (s->launched) {
    SoundClockRemove(&s->ticker);
    if (s->phase != 3) s->state = kStreamStopped;
    StreamFinish(s);
  }
  CloseOggFile(s);
  ArcCloseEntry(&s->entry);
}

void DeleteSoundStream(SoundStream* s) {
  if (!s) return;
  DestroySoundStream(s);
  delete s;
}

namespace {
// A request's end: in real time the stream's thread takes it at once instead
// of at its next look.
struct StreamWaker {
  SoundStream* s;
  ~StreamWaker() { WakeStream(s); }
};
}  // namespace

void PauseSoundStream(SoundStream* s, int paused) {
  // The thread is woken once the lock is let go (destructors run in reverse).
  const StreamWaker wake{s};
  std::lock_guard<std::mutex> g(s->lock);
  i32 st = s->state.load();
  u32 flag = paused ? 1 : 0;
  if ((st != kStreamPlaying && st != kStreamDraining && st != kStreamStarting) || s->paused == flag) return;
  u32 now = SoundClockNow();
  if (flag) {
    s->pauseTime = now;
    if (s->buffer && !s->firstPlayPending) HostSoundBufferStop(s->buffer);
  } else {
    u32 d = now - s->pauseTime;
    if (s->tweenActive) s->tweenStart += d;
    if (s->fade) s->fadeStart += d;
    if (st == kStreamStarting) s->delayShift += d;
    if (s->buffer && !s->firstPlayPending) HostSoundBufferPlay(s->buffer);
  }
  s->paused = flag;
}

int FadeOutSoundStream(SoundStream* s, u32 ms) {
  // The thread is woken once the lock is let go (destructors run in reverse).
  const StreamWaker wake{s};
  std::lock_guard<std::mutex> g(s->lock);
  i32 st = s->state.load();
  if ((st != kStreamPlaying && st != kStreamDraining && st != kStreamStarting) || s->fade == -1) return 0;
  s->fadeStart = SoundClockNow();
  s->fadeTime = ms;
  s->fade = -1;
  if (ms == 0) {
    // Over at once: silent now, and no longer counted as sounding.
    s->stopRequest = 1;
    if (s->buffer) HostSoundBufferSetVolume(s->buffer, kAttenuationSilence);
  }
  return 1;
}

void SetSoundStreamVolume(SoundStream* s, i32 volume, u32 ms) {
  // The thread is woken once the lock is let go (destructors run in reverse).
  const StreamWaker wake{s};
  std::lock_guard<std::mutex> g(s->lock);
  s->volumeChangeRequested = 1;
  s->tweenTarget = std::clamp(volume, 0, 1000);
  s->tweenActive = ms != 0;
  s->tweenStart = SoundClockNow();
  s->tweenTime = ms;
}

void SetSoundStreamPan(SoundStream* s, i32 pan) {
  // The thread is woken once the lock is let go (destructors run in reverse).
  const StreamWaker wake{s};
  std::lock_guard<std::mutex> g(s->lock);
  s->pan = std::clamp(pan, -1000, 1000);
  s->panChanged = 1;
}

float GetStreamPosition(SoundStream* s) {
  std::lock_guard<std::mutex> g(s->lock);
  i32 st = s->state.load();
  if ((st != kStreamPlaying && st != kStreamDraining) || !s->channels || !s->rate) return 0.0f;
  // In real time a resting thread last looked at the ring up to a rest ago.
  if (s->thread.joinable() && s->buffer) TakePlayCursor(s);
  return float(double(s->playedBytes) / s->channels / 2 / s->rate);
}

float GetStreamLength(SoundStream* s) {
  // Opening takes a moment (at most a second is waited for it); a stream
  // still in its start delay has no length yet.
  std::unique_lock<std::mutex> g(s->lock);
  if (s->state == kStreamStarting && s->thread.joinable() && !s->buffer &&
      SoundClockNow() - s->createdAt >= s->startDelayMs)
    s->openedCv.wait_for(g, std::chrono::seconds(1), [s] { return s->buffer || s->state != kStreamStarting; });
  return float(s->lengthBytes);
}

int IsStreamSounding(SoundStream* s) {
  if (!s) return 0;
  std::lock_guard<std::mutex> g(s->lock);
  return !s->stopRequest && IsSounding(s->state.load(), s->finished.load());
}

int IsStreamFadingOut(SoundStream* s) {
  std::lock_guard<std::mutex> g(s->lock);
  return s->fade == -1;
}

int IsStreamTweening(SoundStream* s) {
  std::lock_guard<std::mutex> g(s->lock);
  return s->tweenActive;
}
