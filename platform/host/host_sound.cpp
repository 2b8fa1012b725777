#include "platform/host/host_sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/host_capture.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_sound_internal.h"

namespace {
// 20 ms segments, six queued: the mixer has 120 ms in hand, so a streaming
// thread that ticks every 16 ms never lets it run dry, and a change of pan
// is heard within that time.
constexpr u32 kSegmentsPerSecond = 50;
constexpr u32 kQueuedSegments = 6;
constexpr size_t kSpareRings = 8;
// The rate of the mix that the capture hears without the fixed-step clock.
constexpr u32 kCaptureRate = 44100;

std::mutex g_deviceLock;  // one open device; guards its creation and end
HostSoundDevice* g_open = nullptr;
// The window's focus outlives the device: the sound system is rebuilt while
// the window stays.
std::atomic<bool> g_focused{true};

LPALCLOOPBACKOPENDEVICESOFT p_alcLoopbackOpenDeviceSOFT;
LPALCISRENDERFORMATSUPPORTEDSOFT p_alcIsRenderFormatSupportedSOFT;
LPALCRENDERSAMPLESSOFT p_alcRenderSamplesSOFT;

bool MakeContext(HostSoundDevice* d, const ALCint* attrs) {
  d->context = alcCreateContext(d->device, attrs);
  if (!d->context) return false;
  if (!alcMakeContextCurrent(d->context)) {
    alcDestroyContext(d->context);
    d->context = nullptr;
    return false;
  }
  HostSoundLoadReverb(d);
  return true;
}
}  // namespace

float HostSoundGain(i32 l) {
  if (l <= kHostSoundSilence) return 0.0f;
  if (l >= 0) return 1.0f;
  return std::pow(10.0f, float(l) / 2000.0f);
}

namespace {
// Caller holds g_deviceLock.
HostSoundDevice* OpenLoopback(u32 rate) {
  if (rate < 8000 || rate > 192000) return nullptr;
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  p_alcLoopbackOpenDeviceSOFT =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  p_alcIsRenderFormatSupportedSOFT =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  p_alcRenderSamplesSOFT = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!p_alcLoopbackOpenDeviceSOFT || !p_alcIsRenderFormatSupportedSOFT || !p_alcRenderSamplesSOFT) return nullptr;
  ALCdevice* dev = p_alcLoopbackOpenDeviceSOFT(nullptr);
  if (!dev) return nullptr;
  if (!p_alcIsRenderFormatSupportedSOFT(dev, ALCsizei(rate), ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(dev);
    return nullptr;
  }
  auto* d = new HostSoundDevice();
  d->device = dev;
  d->rate = rate;
  // No limiter or dither: what the sources hold is what comes out, so a
  // listener in a test hears levels exactly.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, ALCint(rate), ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_HRTF_SOFT, ALC_FALSE, 0};
  if (!MakeContext(d, attrs)) {
    alcCloseDevice(dev);
    delete d;
    return nullptr;
  }
  return d;
}

// The capture's time runs from 0 on the fixed-step clock and from the first
// device on the real one; a device opened later starts where the clock
// stands, with silence for the time without one.
bool g_captureOriginSet = false;
u32 g_captureOriginMs = 0;

// Caller holds g_deviceLock.
void StartCapture(HostSoundDevice* d) {
  if (!HostSoundCaptureConfigureFromEnvironment(d->rate)) return;
  if (HostSoundCaptureRate() != d->rate) {
    fprintf(stderr, "KELTIVANE_SOUND_CAPTURE: the sound device mixes at %u frames a second, the file holds %u; "
                    "its sound is not captured\n", d->rate, HostSoundCaptureRate());
    return;
  }
  const u32 now = HostTimeMs();
  if (!g_captureOriginSet) {
    g_captureOriginSet = true;
    g_captureOriginMs = HostClockFixedStepMs() ? 0 : now;
  }
  HostSoundCapturePadTo(u64(now - g_captureOriginMs) * d->rate / 1000);
  d->capturing = true;
}

void Mix(HostSoundDevice* d, float* out, u32 frames);

// Without the fixed-step clock nobody asks a loopback device for its mix:
// this thread renders it as time passes, as an output's mixer would.
void RenderByWallClock(HostSoundDevice* d) {
  const u32 start = HostTimeMs();
  u64 rendered = 0;
  std::vector<float> mix;
  while (!d->stopRenderer.load()) {
    const u64 target = u64(HostTimeMs() - start) * d->rate / 1000;
    if (target > rendered) {
      const u32 n = u32(std::min<u64>(target - rendered, d->rate));
      mix.resize(size_t(n) * 2);
      Mix(d, mix.data(), n);
      rendered += n;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
}  // namespace

HostSoundDevice* HostOpenSoundDevice(int* failedStep) {
  std::lock_guard<std::mutex> g(g_deviceLock);
  *failedStep = -1;
  if (g_open) return nullptr;
  if (HostSoundCaptureConfigureFromEnvironment(kCaptureRate)) {
    // The capture hears the mix through a loopback device, rendered as the
    // wall clock goes; no output is opened.
    HostSoundDevice* d = OpenLoopback(kCaptureRate);
    if (!d) {
      fprintf(stderr, "KELTIVANE_SOUND_CAPTURE: no loopback mixer; the sound is not captured\n");
      HostSoundCaptureClose();
    } else {
      StartCapture(d);
      try {
        d->renderer = std::thread(RenderByWallClock, d);
      } catch (const std::system_error&) {
        fprintf(stderr, "KELTIVANE_SOUND_CAPTURE: no thread to render the mix; the sound is not captured\n");
        d->capturing = false;
        HostSoundCaptureClose();
      }
      *failedStep = 0;
      g_open = d;
      return d;
    }
  }
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) return nullptr;
  auto* d = new HostSoundDevice();
  d->device = dev;
  d->rate = 44100;
  *failedStep = -2;
  if (!MakeContext(d, nullptr)) {
    alcCloseDevice(dev);
    delete d;
    return nullptr;
  }
  ALCint rate = 0;
  alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
  if (rate > 0) d->rate = u32(rate);
  *failedStep = 0;
  g_open = d;
  return d;
}

HostSoundDevice* HostOpenLoopbackSoundDevice(u32 rate) {
  std::lock_guard<std::mutex> g(g_deviceLock);
  if (g_open) return nullptr;
  HostSoundDevice* d = OpenLoopback(rate);
  if (!d) return nullptr;
  d->loopback = true;
  StartCapture(d);
  g_open = d;
  return d;
}

bool HostSoundDeviceIsLoopback(const HostSoundDevice* d) { return d && d->loopback; }
u32 HostSoundDeviceRate(const HostSoundDevice* d) { return d ? d->rate : 0; }

void HostRenderSound(HostSoundDevice* d, float* out, u32 frames) {
  if (d && d->loopback) Mix(d, out, frames);
}

namespace {
void Mix(HostSoundDevice* d, float* out, u32 frames) {
  std::vector<float> scratch;
  if (!out) {
    scratch.resize(size_t(frames) * 2);
    out = scratch.data();
  }
  // Every buffer is refilled first, so the mix never runs dry between the
  // streaming threads' ticks however large the step is.
  {
    std::lock_guard<std::mutex> g(d->buffersLock);
    for (HostSoundBuffer* b : d->buffers) HostSoundBufferPosition(b);
  }
  HostSoundReleaseIdleReverb(d);
  const u32 step = std::max<u32>(1, d->rate / kSegmentsPerSecond);
  while (frames) {
    u32 n = std::min(frames, step);
    p_alcRenderSamplesSOFT(d->device, out, ALCsizei(n));
    if (d->capturing) HostSoundCaptureAppend(out, n);
    out += size_t(n) * 2;
    frames -= n;
    if (frames) {
      std::lock_guard<std::mutex> g(d->buffersLock);
      for (HostSoundBuffer* b : d->buffers) HostSoundBufferPosition(b);
    }
  }
}
}  // namespace

void HostCloseSoundDevice(HostSoundDevice* d) {
  if (!d) return;
  std::lock_guard<std::mutex> g(g_deviceLock);
  if (d->renderer.joinable()) {
    d->stopRenderer = true;
    d->renderer.join();
  }
  if (d->capturing) HostSoundCaptureFinish();
  HostSoundFreeReverb(d);
  alcMakeContextCurrent(nullptr);
  if (d->context) alcDestroyContext(d->context);
  alcCloseDevice(d->device);
  if (g_open == d) g_open = nullptr;
  delete d;
}

// ---- ring buffers ---------------------------------------------------------

namespace {
u32 SegmentFrames(u32 rate) { return std::max<u32>(1, rate / kSegmentsPerSecond); }
u32 SegmentCount(const HostSoundBuffer* b) {
  u32 seg = SegmentFrames(b->rate);
  return (b->frames + seg - 1) / seg;
}
u32 SegmentStart(const HostSoundBuffer* b, u32 i) { return i * SegmentFrames(b->rate); }
u32 SegmentLength(const HostSoundBuffer* b, u32 i) {
  return std::min(SegmentFrames(b->rate), b->frames - SegmentStart(b, i));
}

// Four frames of stereo (eight samples) times the gains of left and right,
// rounded to nearest even as lrint does; gains of at most 1 keep every
// product inside 16 bits, so the saturating pack changes nothing.
inline __m128i PanFourFrames(__m128i lr, __m128 gains) {
  __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(lr, lr), 16);
  __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(lr, lr), 16);
  lo = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(lo), gains));
  hi = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(hi), gains));
  return _mm_packs_epi32(lo, hi);
}

// Copies one segment out of the ring as stereo with the pan applied: the
// mixer cannot pan a stereo source, so the pan goes into the samples. Mono
// goes to both sides. This runs for every ring every 20 ms of sound, so the
// common cases skip the arithmetic: no pan is a copy.
void QueueSegment(HostSoundBuffer* b) {
  u32 i = b->nextSegment;
  u32 start = SegmentStart(b, i), n = SegmentLength(b, i);
  b->scratch.resize(size_t(n) * 2);
  float gl = 1.0f, gr = 1.0f;
  if (b->pan < 0) gr = HostSoundGain(b->pan);
  if (b->pan > 0) gl = HostSoundGain(-b->pan);
  const i16* src = reinterpret_cast<const i16*>(b->ring.data()) + size_t(start) * b->channels;
  i16* dst = b->scratch.data();
  const bool plain = gl == 1.0f && gr == 1.0f;
  const __m128 gains = _mm_setr_ps(gl, gr, gl, gr);
  u32 f = 0;
  if (b->channels == 2) {
    if (plain) {
      std::memcpy(dst, src, size_t(n) * 4);
      f = n;
    }
    for (; f + 4 <= n; f += 4) {
      __m128i lr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(f) * 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + size_t(f) * 2), PanFourFrames(lr, gains));
    }
  } else {
    for (; f + 4 <= n; f += 4) {
      __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + f));
      __m128i lr = _mm_unpacklo_epi16(m, m);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + size_t(f) * 2), plain ? lr : PanFourFrames(lr, gains));
    }
  }
  for (; f < n; ++f) {
    float l = src[size_t(f) * b->channels];
    float r = b->channels == 2 ? src[size_t(f) * 2 + 1] : l;
    dst[size_t(f) * 2] = i16(std::lrint(l * gl));
    dst[size_t(f) * 2 + 1] = i16(std::lrint(r * gr));
  }
  ALuint name = b->spare.back();
  b->spare.pop_back();
  alBufferData(name, AL_FORMAT_STEREO16, b->scratch.data(), ALsizei(n * 4), ALsizei(b->rate));
  alSourceQueueBuffers(b->source, 1, &name);
  b->queued.push_back({i, name});
  b->nextSegment = (i + 1) % SegmentCount(b);
}

void Unqueue(HostSoundBuffer* b, ALint count) {
  while (count-- > 0 && !b->queued.empty()) {
    ALuint name = 0;
    alSourceUnqueueBuffers(b->source, 1, &name);
    b->spare.push_back(b->queued.front().second);
    b->queued.pop_front();
  }
}

// Takes back the segments the mixer has played and tops the queue up.
// Returns the play cursor in frames. Caller holds the buffer's lock.
u32 Pump(HostSoundBuffer* b) {
  if (!b->playing) return b->stoppedFrame;
  ALint processed = 0;
  alGetSourcei(b->source, AL_BUFFERS_PROCESSED, &processed);
  Unqueue(b, processed);
  // With the queue run dry (a late refill) the ring goes on where the mix stopped.
  u32 head = b->queued.empty() ? b->nextSegment : b->queued.front().first;
  ALint offset = 0;
  if (!b->queued.empty()) alGetSourcei(b->source, AL_SAMPLE_OFFSET, &offset);
  while (!b->spare.empty()) QueueSegment(b);
  ALint state = 0;
  alGetSourcei(b->source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(b->source);
  u64 frame = u64(SegmentStart(b, head)) + u64(std::max<ALint>(offset, 0));
  return u32(frame % b->frames);
}

void ApplyGain(HostSoundBuffer* b) {
  const bool heard = b->globalFocus || g_focused.load();
  alSourcef(b->source, AL_GAIN, heard ? HostSoundGain(b->volume) : 0.0f);
}
}  // namespace

HostSoundBuffer* HostCreateSoundBuffer(HostSoundDevice* d, u32 channels, u32 rate, u32 bytes, bool globalFocus) {
  if (!d || (channels != 1 && channels != 2) || rate < 8000 || rate > 192000) return nullptr;
  u32 block = channels * 2;
  // At least two full queues of segments, at most a minute of audio.
  if (bytes / block < SegmentFrames(rate) * kQueuedSegments * 2 || bytes / block > rate * 60) return nullptr;
  auto* b = new HostSoundBuffer();
  b->device = d;
  b->channels = channels;
  b->rate = rate;
  b->globalFocus = globalFocus;
  b->frames = bytes / block;
  const size_t ringBytes = size_t(b->frames) * block;
  {
    // The smallest spare that holds the ring: a larger one is kept for a larger ring.
    std::lock_guard<std::mutex> g(d->buffersLock);
    auto best = d->spareRings.end();
    for (auto it = d->spareRings.begin(); it != d->spareRings.end(); ++it)
      if (it->capacity() >= ringBytes && (best == d->spareRings.end() || it->capacity() < best->capacity())) best = it;
    if (best != d->spareRings.end()) {
      b->ring.swap(*best);
      d->spareRings.erase(best);
    }
  }
  b->ring.assign(ringBytes, 0);
  alGetError();
  alGenSources(1, &b->source);
  if (alGetError() != AL_NO_ERROR) {
    delete b;
    return nullptr;
  }
  ALuint names[kQueuedSegments];
  alGenBuffers(kQueuedSegments, names);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &b->source);
    delete b;
    return nullptr;
  }
  b->spare.assign(names, names + kQueuedSegments);
  alSourcei(b->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(b->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(b->source, AL_ROLLOFF_FACTOR, 0.0f);
  if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(b->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  // Under the list's lock, so that a change of focus meanwhile reaches it.
  std::lock_guard<std::mutex> g(d->buffersLock);
  ApplyGain(b);
  d->buffers.push_back(b);
  return b;
}

void HostSoundSetFocus(bool focused) {
  std::lock_guard<std::mutex> g(g_deviceLock);
  g_focused = focused;
  if (!g_open) return;
  std::lock_guard<std::mutex> gl(g_open->buffersLock);
  for (HostSoundBuffer* b : g_open->buffers) {
    std::lock_guard<std::mutex> gb(b->lock);
    ApplyGain(b);
  }
}

void HostDestroySoundBuffer(HostSoundBuffer* b) {
  if (!b) return;
  HostSoundDevice* d = b->device;
  {
    std::lock_guard<std::mutex> g(d->buffersLock);
    d->buffers.erase(std::remove(d->buffers.begin(), d->buffers.end(), b), d->buffers.end());
    // A full pool gives up its smallest ring for a larger one.
    auto smallest = std::min_element(d->spareRings.begin(), d->spareRings.end(),
                                     [](const auto& x, const auto& y) { return x.capacity() < y.capacity(); });
    if (d->spareRings.size() < kSpareRings) d->spareRings.push_back(std::move(b->ring));
    else if (smallest->capacity() < b->ring.capacity()) smallest->swap(b->ring);
  }
  {
    std::lock_guard<std::mutex> g(b->lock);
    alSourceStop(b->source);
    alSourcei(b->source, AL_BUFFER, 0);
    for (auto& q : b->queued) b->spare.push_back(q.second);
    b->queued.clear();
    HostSoundDetachReverb(b);
    alDeleteSources(1, &b->source);
    alDeleteBuffers(ALsizei(b->spare.size()), b->spare.data());
  }
  delete b;
}

u32 HostSoundBufferBytes(const HostSoundBuffer* b) { return b ? b->frames * b->channels * 2 : 0; }

void HostSoundBufferWrite(HostSoundBuffer* b, u32 offset, const void* data, u32 bytes) {
  if (!b) return;
  std::lock_guard<std::mutex> g(b->lock);
  u32 size = u32(b->ring.size());
  offset %= size;
  bytes = std::min(bytes, size);
  const u8* src = static_cast<const u8*>(data);
  u32 first = std::min(bytes, size - offset);
  if (src) {
    std::memcpy(&b->ring[offset], src, first);
    std::memcpy(&b->ring[0], src + first, bytes - first);
  } else {
    std::memset(&b->ring[offset], 0, first);
    std::memset(&b->ring[0], 0, bytes - first);
  }
}

void HostSoundBufferPlay(HostSoundBuffer* b) {
  if (!b) return;
  std::lock_guard<std::mutex> g(b->lock);
  if (b->playing) return;
  b->playing = true;
  b->nextSegment = b->stoppedFrame / SegmentFrames(b->rate);
  u32 head = b->nextSegment;
  while (!b->spare.empty()) QueueSegment(b);
  // Resume inside the segment where the ring stopped.
  alSourcei(b->source, AL_SAMPLE_OFFSET, ALint(b->stoppedFrame - SegmentStart(b, head)));
  alSourcePlay(b->source);
}

void HostSoundBufferStop(HostSoundBuffer* b) {
  if (!b) return;
  std::lock_guard<std::mutex> g(b->lock);
  if (!b->playing) return;
  b->stoppedFrame = Pump(b);
  b->playing = false;
  alSourceStop(b->source);
  alSourcei(b->source, AL_BUFFER, 0);  // a stopped source lets its whole queue go
  for (auto& q : b->queued) b->spare.push_back(q.second);
  b->queued.clear();
}

u32 HostSoundBufferPosition(HostSoundBuffer* b) {
  if (!b) return 0;
  std::lock_guard<std::mutex> g(b->lock);
  // Streaming threads ask every tick: the device's housekeeping rides along.
  if (!b->device->loopback) HostSoundReleaseIdleReverb(b->device);
  return Pump(b) * b->channels * 2;
}

void HostSoundBufferSetVolume(HostSoundBuffer* b, i32 l) {
  if (!b) return;
  std::lock_guard<std::mutex> g(b->lock);
  b->volume = std::clamp(l, kHostSoundSilence, 0);
  ApplyGain(b);
}

void HostSoundBufferSetPan(HostSoundBuffer* b, i32 l) {
  if (!b) return;
  std::lock_guard<std::mutex> g(b->lock);
  b->pan = std::clamp(l, kHostSoundSilence, -kHostSoundSilence);
}
