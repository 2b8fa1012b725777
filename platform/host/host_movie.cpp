#include "platform/host/host_movie.h"
#include "platform/host/host_module.h"
#include "platform/host/host_clock.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// The program's clock and file opener, given to the entry point. The module
// calls nothing of the program's by name.
const HostMovieImports* g_host = nullptr;

constexpr i32 kMaxMovieSide = 8192;
constexpr i64 kTicksPerSecond = 10000000;  // 100-ns units
constexpr i64 kSoundLead = kTicksPerSecond / 2;  // sound decoded ahead of the picture
constexpr int kSoundBuffers = 24;
constexpr int kSoundChunkFrames = 2048;
constexpr size_t kMaxQueuedVideoPackets = 600;
constexpr int kMaxReadErrors = 64;

// Movies are MPEG program streams; no other container is opened, so no file
// can make the decoder read a list of further files or addresses.
constexpr const char* kMovieFormats = "mpeg";
// What is looked at to learn a movie's streams.
constexpr i64 kProbeBytes = i64(4) << 20;
constexpr i64 kProbeMicroseconds = 5 * i64(AV_TIME_BASE);
// What one call of the player may read of the file: a frame or a second of
// sound needs a small part of it. A file that holds little movie and much
// else (a real movie followed by gigabytes of zeros) would otherwise be
// scanned to its end by one call while the window waits for it; past this the
// stream has ended. Tens of milliseconds of reading.
constexpr i64 kReadBudget = i64(32) << 20;
constexpr int kReadBufferBytes = 64 * 1024;

// The thread-context extension lets the movie keep its own sound context
// without touching whatever context the rest of the program made current.
struct AlcThreadFns {
  PFNALCSETTHREADCONTEXTPROC set = nullptr;
  PFNALCGETTHREADCONTEXTPROC get = nullptr;
  bool ok = false;
};

AlcThreadFns ThreadFns() {
  static AlcThreadFns fns = [] {
    AlcThreadFns f;
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
      f.set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
      f.get = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
      f.ok = f.set && f.get;
    }
    return f;
  }();
  return fns;
}

class AlScope {
 public:
  explicit AlScope(ALCcontext* ctx) {
    const AlcThreadFns f = ThreadFns();
    if (ctx && f.ok) {
      prev_ = f.get();
      f.set(ctx);
      set_ = true;
    }
  }
  ~AlScope() {
    if (set_) ThreadFns().set(prev_);
  }
  AlScope(const AlScope&) = delete;
  AlScope& operator=(const AlScope&) = delete;

 private:
  ALCcontext* prev_ = nullptr;
  bool set_ = false;
};

struct Loopback {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
} g_loopback;

i64 ToTicks(int64_t value, AVRational base) {
  if (value == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return av_rescale_q(value, base, AVRational{1, int(kTicksPerSecond)});
}

}  // namespace

struct HostMovie {
  int fd = -1;          // the movie file, read through io alone
  i64 fileBytes = 0;
  i64 readBudget = 0;   // bytes the current call may still read
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  i64 startTicks = 0;  // the container's start time, subtracted from every time stamp
  HostMovieInfo info{};

  AVPacket* packet = nullptr;
  AVFrame* current = nullptr;  // the frame shown (converted or waiting for it)
  AVFrame* next = nullptr;     // decoded, not due yet
  AVFrame* soundFrame = nullptr;
  bool haveCurrent = false, haveNext = false, currentConverted = false;
  i64 currentTime = 0, nextTime = 0;
  i64 decodedTime = 0;  // time of the last decoded picture
  bool decodedValid = false;
  bool readEnded = false, videoFlushSent = false, videoDrained = false, audioFlushSent = false;
  bool failed = false;
  int readErrors = 0;
  std::deque<AVPacket*> videoPackets;
  SwsContext* scaler = nullptr;
  std::vector<u32> pixels;
  u32 framesShown = 0;
  i64 seekTarget = 0;  // frames and sound before it are dropped after a seek

  // Clock.
  bool running = false;
  i64 baseTime = 0;  // stream time at baseMs
  u32 baseMs = 0;
  i64 lastTime = 0;

  // Sound.
  ALCdevice* device = nullptr;  // null when the loopback device is borrowed
  ALCcontext* context = nullptr;
  bool ownContext = false;
  ALuint source = 0;
  ALuint buffers[kSoundBuffers] = {};
  std::vector<ALuint> freeBuffers;
  int queuedBuffers = 0;
  SwrContext* resampler = nullptr;
  i32 rate = 0;
  int inFormat = -1;            // what the resampler was made for
  int inChannels = 0;
  std::vector<i16> pcm;         // decoded stereo frames not yet handed to the source
  bool soundStartKnown = false;
  i64 soundStart = 0;           // stream time of the first sample after the last seek
  i64 framesDecoded = 0;        // sound frames decoded since then
  i64 framesRetired = 0;        // sound frames the source has played from finished buffers
  float gain = 1.0f;
};

namespace {

void ClearVideoPackets(HostMovie* m) {
  for (AVPacket* p : m->videoPackets) av_packet_free(&p);
  m->videoPackets.clear();
}

void StopSoundSource(HostMovie* m) {
  if (!m->source) return;
  AlScope scope(m->context);
  alSourceStop(m->source);
  alSourcei(m->source, AL_BUFFER, 0);
  m->freeBuffers.assign(m->buffers, m->buffers + kSoundBuffers);
  m->queuedBuffers = 0;
}

void CloseSound(HostMovie* m) {
  if (m->context) {
    {
      AlScope scope(m->context);
      if (m->source) {
        alSourceStop(m->source);
        alSourcei(m->source, AL_BUFFER, 0);
        alDeleteSources(1, &m->source);
        alDeleteBuffers(kSoundBuffers, m->buffers);
      }
    }
    if (m->ownContext) alcDestroyContext(m->context);
  }
  if (m->device) alcCloseDevice(m->device);
  m->context = nullptr;
  m->device = nullptr;
  m->source = 0;
  swr_free(&m->resampler);
  avcodec_free_context(&m->audio);
  m->audioIndex = -1;
  m->info.hasSound = 0;
}

bool OpenSoundOutput(HostMovie* m) {
  if (!ThreadFns().ok) return false;
  if (g_loopback.context) {
    m->context = g_loopback.context;
  } else {
    m->device = alcOpenDevice(nullptr);
    if (!m->device) return false;
    m->context = alcCreateContext(m->device, nullptr);
    if (!m->context) return false;
    m->ownContext = true;
  }
  AlScope scope(m->context);
  alGetError();
  alGenSources(1, &m->source);
  if (alGetError() != AL_NO_ERROR) {
    m->source = 0;
    return false;
  }
  alGenBuffers(kSoundBuffers, m->buffers);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &m->source);
    m->source = 0;
    return false;
  }
  alSourcef(m->source, AL_GAIN, m->gain);
  alSourcei(m->source, AL_SOURCE_RELATIVE, AL_TRUE);
  m->freeBuffers.assign(m->buffers, m->buffers + kSoundBuffers);
  return true;
}

AVCodecContext* OpenDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return nullptr;
  ctx->pkt_timebase = stream->time_base;
  if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

bool OpenSound(HostMovie* m) {
  AVStream* st = m->format->streams[m->audioIndex];
  m->audio = OpenDecoder(st);
  if (!m->audio || m->audio->ch_layout.nb_channels <= 0 || m->audio->sample_rate < 8000 ||
      m->audio->sample_rate > 192000)
    return false;
  m->rate = m->audio->sample_rate;
  m->inFormat = m->audio->sample_fmt;
  m->inChannels = m->audio->ch_layout.nb_channels;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&m->resampler, &stereo, AV_SAMPLE_FMT_S16, m->rate, &m->audio->ch_layout,
                          m->audio->sample_fmt, m->rate, 0, nullptr) < 0 ||
      swr_init(m->resampler) < 0)
    return false;
  return OpenSoundOutput(m);
}

i64 FrameTime(HostMovie* m, const AVFrame* f, int streamIndex) {
  i64 t = ToTicks(f->best_effort_timestamp, m->format->streams[streamIndex]->time_base);
  if (t == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return t - m->startTicks;
}

void DecodeSoundPacket(HostMovie* m, const AVPacket* p) {
  if (!m->audio) return;
  if (avcodec_send_packet(m->audio, p) < 0 && p) return;  // a damaged packet is skipped
  while (avcodec_receive_frame(m->audio, m->soundFrame) == 0) {
    AVFrame* f = m->soundFrame;
    // A damaged stream may change its sound's shape half-way: the resampler
    // would read channels the frame does not have. Such frames stay silent.
    const bool sameShape = f->format == m->inFormat && f->ch_layout.nb_channels == m->inChannels &&
                           f->sample_rate == m->rate;
    const int room = sameShape ? swr_get_out_samples(m->resampler, f->nb_samples) : 0;
    if (room <= 0) {
      av_frame_unref(f);
      continue;
    }
    const size_t at = m->pcm.size();
    m->pcm.resize(at + size_t(room) * 2);
    u8* out = reinterpret_cast<u8*>(m->pcm.data() + at);
    const int got = swr_convert(m->resampler, &out, room, const_cast<const u8**>(f->extended_data), f->nb_samples);
    i64 t = FrameTime(m, f, m->audioIndex);
    av_frame_unref(f);
    if (got <= 0) {
      m->pcm.resize(at);
      continue;
    }
    m->pcm.resize(at + size_t(got) * 2);
    // Sound before the seek target is dropped so that it starts where the picture does.
    if (t != AV_NOPTS_VALUE && !m->soundStartKnown) {
      const i64 end = t + i64(got) * kTicksPerSecond / m->rate;
      if (end <= m->seekTarget) {
        m->pcm.resize(at);
        continue;
      }
      if (t < m->seekTarget) {
        const i64 drop = std::min<i64>(got, (m->seekTarget - t) * m->rate / kTicksPerSecond);
        m->pcm.erase(m->pcm.begin() + at, m->pcm.begin() + at + drop * 2);
        t = m->seekTarget;
      }
    }
    if (!m->soundStartKnown) {
      m->soundStartKnown = true;
      m->soundStart = t == AV_NOPTS_VALUE ? m->seekTarget : t;
      m->framesDecoded = 0;
      m->framesRetired = 0;
    }
  }
}

// Reads one packet: video packets are queued, sound packets decoded. false at the end.
bool ReadPacket(HostMovie* m) {
  if (m->readEnded) return false;
  for (;;) {
    const int r = av_read_frame(m->format, m->packet);
    if (r == AVERROR_EOF || (r < 0 && ++m->readErrors > kMaxReadErrors) || r == AVERROR(EIO)) {
      m->readEnded = true;
      if (m->audio && !m->audioFlushSent) {
        m->audioFlushSent = true;
        DecodeSoundPacket(m, nullptr);
      }
      return false;
    }
    if (r < 0) continue;  // a damaged packet: read on
    if (m->packet->stream_index == m->videoIndex) {
      m->videoPackets.push_back(av_packet_clone(m->packet));
      if (!m->videoPackets.back()) m->videoPackets.pop_back();
    } else if (m->packet->stream_index == m->audioIndex) {
      DecodeSoundPacket(m, m->packet);
    }
    av_packet_unref(m->packet);
    return true;
  }
}

// The next decoded video frame into m->next; false when the video has ended.
bool DecodeNextVideo(HostMovie* m) {
  for (;;) {
    const int r = avcodec_receive_frame(m->video, m->next);
    if (r == 0) {
      // Program streams stamp only some pictures: the others follow the
      // last one at the frame period (a guessed stamp would jump).
      i64 t = m->next->pts == AV_NOPTS_VALUE
                  ? AV_NOPTS_VALUE
                  : ToTicks(m->next->pts, m->format->streams[m->videoIndex]->time_base) - m->startTicks;
      if (t == AV_NOPTS_VALUE) t = m->decodedValid ? m->decodedTime + m->info.framePeriod : m->seekTarget;
      m->decodedTime = t;
      m->decodedValid = true;
      m->nextTime = t;
      return true;
    }
    if (r == AVERROR_EOF) {
      m->videoDrained = true;
      return false;
    }
    if (r != AVERROR(EAGAIN)) {
      m->videoDrained = true;
      return false;
    }
    if (m->videoPackets.empty()) {
      while (m->videoPackets.empty() && ReadPacket(m)) {
      }
    }
    if (m->videoPackets.empty()) {
      if (m->videoFlushSent) {
        m->videoDrained = true;
        return false;
      }
      m->videoFlushSent = true;
      avcodec_send_packet(m->video, nullptr);
      continue;
    }
    AVPacket* p = m->videoPackets.front();
    m->videoPackets.pop_front();
    avcodec_send_packet(m->video, p);  // an invalid packet is skipped; the next one may decode
    av_packet_free(&p);
  }
}

bool ConvertCurrent(HostMovie* m) {
  AVFrame* f = m->current;
  const int w = m->info.width, h = m->info.height;
  m->scaler = sws_getCachedContext(m->scaler, f->width, f->height, AVPixelFormat(f->format), w, h, AV_PIX_FMT_BGR0,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m->scaler) return false;
  u8* dst[4] = {reinterpret_cast<u8*>(m->pixels.data()), nullptr, nullptr, nullptr};
  int dstPitch[4] = {w * 4, 0, 0, 0};
  if (sws_scale(m->scaler, f->data, f->linesize, 0, f->height, dst, dstPitch) != h) return false;
  return true;
}

i64 SoundPlayedFrames(HostMovie* m) {
  ALint offset = 0;
  alGetSourcei(m->source, AL_SAMPLE_OFFSET, &offset);
  return m->framesRetired + std::max<ALint>(offset, 0);
}

// Hands decoded sound to the source and keeps it playing while the movie runs.
void PumpSound(HostMovie* m) {
  if (!m->source) return;
  AlScope scope(m->context);
  ALint processed = 0;
  alGetSourcei(m->source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint b = 0;
    alSourceUnqueueBuffers(m->source, 1, &b);
    ALint bytes = 0;
    alGetBufferi(b, AL_SIZE, &bytes);
    m->framesRetired += bytes / 4;
    m->freeBuffers.push_back(b);
    --m->queuedBuffers;
  }
  size_t used = 0;
  while (!m->freeBuffers.empty() && m->pcm.size() - used >= 2) {
    const size_t frames = std::min<size_t>((m->pcm.size() - used) / 2, kSoundChunkFrames);
    if (frames < kSoundChunkFrames && !m->readEnded) break;  // wait for a whole chunk
    const ALuint b = m->freeBuffers.back();
    m->freeBuffers.pop_back();
    alBufferData(b, AL_FORMAT_STEREO16, m->pcm.data() + used, ALsizei(frames * 4), m->rate);
    alSourceQueueBuffers(m->source, 1, &b);
    ++m->queuedBuffers;
    used += frames * 2;
  }
  m->pcm.erase(m->pcm.begin(), m->pcm.begin() + used);
  m->framesDecoded += i64(used / 2);
  ALint state = 0;
  alGetSourcei(m->source, AL_SOURCE_STATE, &state);
  if (m->running && state != AL_PLAYING && m->queuedBuffers > 0) alSourcePlay(m->source);
  if (!m->running && state == AL_PLAYING) alSourcePause(m->source);
}

void FeedSound(HostMovie* m, i64 now) {
  if (!m->audio) return;
  for (;;) {
    const i64 decodedUntil =
        m->soundStartKnown ? m->soundStart + (m->framesDecoded + i64(m->pcm.size() / 2)) * kTicksPerSecond / m->rate
                           : m->seekTarget;
    if (decodedUntil >= now + kSoundLead || m->videoPackets.size() >= kMaxQueuedVideoPackets) break;
    if (!ReadPacket(m)) break;
  }
}

void ResetStream(HostMovie* m, i64 target) {
  ClearVideoPackets(m);
  avcodec_flush_buffers(m->video);
  if (m->audio) avcodec_flush_buffers(m->audio);
  if (m->resampler) swr_init(m->resampler);
  StopSoundSource(m);
  m->pcm.clear();
  m->soundStartKnown = false;
  m->framesDecoded = m->framesRetired = 0;
  m->haveCurrent = m->haveNext = m->currentConverted = m->decodedValid = false;
  m->readEnded = m->videoFlushSent = m->videoDrained = m->audioFlushSent = false;
  m->readErrors = 0;
  m->seekTarget = target;
  m->baseTime = m->lastTime = target;
  m->baseMs = g_host->timeMs();
}

// The movie file is read only here, within the call's budget.
int ReadMovieFile(void* opaque, u8* buf, int size) {
  HostMovie* m = static_cast<HostMovie*>(opaque);
  if (m->readBudget <= 0 || size <= 0) return AVERROR_EOF;
  const size_t want = size_t(std::min<i64>(size, m->readBudget));
  ssize_t n;
  do {
    n = read(m->fd, buf, want);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return AVERROR(EIO);
  if (n == 0) return AVERROR_EOF;
  m->readBudget -= n;
  return int(n);
}

int64_t SeekMovieFile(void* opaque, int64_t offset, int whence) {
  HostMovie* m = static_cast<HostMovie*>(opaque);
  if (whence & AVSEEK_SIZE) return m->fileBytes;
  const off_t at = lseek(m->fd, off_t(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(EINVAL) : int64_t(at);
}

// A container that names other files or addresses would have them opened
// through this: nothing but the movie file itself is ever read.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Opens the file for reading through our own reader: only a regular file (a
// FIFO or device would block the open or never end), only as an MPEG program
// stream, and probed within bounds.
bool OpenMovieFile(HostMovie* m, const char* path) {
  m->fd = g_host->openRead(path, nullptr);
  struct stat st;
  if (m->fd < 0 || fstat(m->fd, &st) != 0) return false;
  m->fileBytes = i64(st.st_size);
  u8* buffer = static_cast<u8*>(av_malloc(kReadBufferBytes));
  if (!buffer) return false;
  m->io = avio_alloc_context(buffer, kReadBufferBytes, 0, m, ReadMovieFile, nullptr, SeekMovieFile);
  if (!m->io) {
    av_free(buffer);
    return false;
  }
  m->format = avformat_alloc_context();
  if (!m->format) return false;
  m->format->pb = m->io;
  m->format->io_open = RefuseNestedOpen;
  m->format->probesize = kProbeBytes;
  m->format->max_analyze_duration = kProbeMicroseconds;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
  av_dict_set(&options, "protocol_whitelist", "", 0);
  const int r = avformat_open_input(&m->format, "", nullptr, &options);  // frees the context on failure
  av_dict_free(&options);
  return r >= 0;
}

}  // namespace

HostMovie* HostMovieOpen(const char* path, int withSound) {
  if (!path || !path[0] || !g_host) return nullptr;
  // A damaged movie is the player's business, not a console message.
  av_log_set_level(AV_LOG_FATAL);
  HostMovie* m = new HostMovie;
  auto fail = [&]() -> HostMovie* {
    HostMovieClose(m);
    return nullptr;
  };
  m->readBudget = kReadBudget;
  if (!OpenMovieFile(m, path)) return fail();
  if (avformat_find_stream_info(m->format, nullptr) < 0) return fail();
  m->videoIndex = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m->videoIndex < 0) return fail();
  AVStream* vs = m->format->streams[m->videoIndex];
  const int w = vs->codecpar->width, h = vs->codecpar->height;
  if (w <= 0 || h <= 0 || w > kMaxMovieSide || h > kMaxMovieSide) return fail();
  m->video = OpenDecoder(vs);
  if (!m->video) return fail();
  m->packet = av_packet_alloc();
  m->current = av_frame_alloc();
  m->next = av_frame_alloc();
  m->soundFrame = av_frame_alloc();
  if (!m->packet || !m->current || !m->next || !m->soundFrame) return fail();
  m->pixels.assign(size_t(w) * size_t(h), 0);
  m->info.width = w;
  m->info.height = h;
  // The first picture is time 0; the sound is placed on the same clock.
  if (vs->start_time != AV_NOPTS_VALUE)
    m->startTicks = ToTicks(vs->start_time, vs->time_base);
  else if (m->format->start_time != AV_NOPTS_VALUE)
    m->startTicks = ToTicks(m->format->start_time, AV_TIME_BASE_Q);
  if (m->format->duration != AV_NOPTS_VALUE && m->format->duration > 0)
    m->info.duration = ToTicks(m->format->duration, AV_TIME_BASE_Q);
  AVRational fr = av_guess_frame_rate(m->format, vs, nullptr);
  m->info.framePeriod = fr.num > 0 && fr.den > 0 ? av_rescale(kTicksPerSecond, fr.den, fr.num) : kTicksPerSecond / 25;
  if (m->info.framePeriod <= 0) m->info.framePeriod = kTicksPerSecond / 25;
  if (withSound) {
    m->audioIndex = av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, m->videoIndex, nullptr, 0);
    // A movie whose sound cannot be played still shows its picture.
    if (m->audioIndex >= 0 && !OpenSound(m)) CloseSound(m);
    m->info.hasSound = m->audio ? 1 : 0;
  }
  ResetStream(m, 0);
  return m;
}

void HostMovieClose(HostMovie* m) {
  if (!m) return;
  CloseSound(m);
  ClearVideoPackets(m);
  sws_freeContext(m->scaler);
  av_frame_free(&m->current);
  av_frame_free(&m->next);
  av_frame_free(&m->soundFrame);
  av_packet_free(&m->packet);
  avcodec_free_context(&m->video);
  if (m->format) avformat_close_input(&m->format);  // leaves our reader open
  if (m->io) av_freep(&m->io->buffer);
  avio_context_free(&m->io);
  if (m->fd >= 0) close(m->fd);
  delete m;
}

void HostMovieGetInfo(const HostMovie* m, HostMovieInfo* info) {
  if (!info) return;
  *info = m ? m->info : HostMovieInfo{};
}

i64 HostMovieTime(HostMovie* m) {
  if (!m) return 0;
  if (!m->running) return m->baseTime;
  const u32 nowMs = g_host->timeMs();
  i64 t = m->baseTime + i64(TimeSince(nowMs, m->baseMs)) * 10000;
  // A playing sound device sets the pace. A driven host clock always does, and
  // so does the host clock of headless runs (whose sound device is silent), so
  // that those runs show the same frames every time.
  if (m->source && m->soundStartKnown && !g_host->clockIsDriven() && (g_loopback.device || !g_host->isHeadless())) {
    AlScope scope(m->context);
    ALint state = 0;
    alGetSourcei(m->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
      t = m->soundStart + SoundPlayedFrames(m) * kTicksPerSecond / m->rate;
      m->baseTime = t;
      m->baseMs = nowMs;
    }
  }
  t = std::max(t, m->lastTime);
  m->lastTime = t;
  return t;
}

void HostMovieRun(HostMovie* m) {
  if (!m || m->running) return;
  m->baseMs = g_host->timeMs();
  m->running = true;
  PumpSound(m);
}

void HostMovieStop(HostMovie* m) {
  if (!m || !m->running) return;
  const i64 t = HostMovieTime(m);
  m->running = false;
  m->baseTime = m->lastTime = t;
  PumpSound(m);
}

int HostMovieSeek(HostMovie* m, i64 time) {
  if (!m) return 0;
  m->readBudget = kReadBudget;
  time = std::max<i64>(time, 0);
  if (m->info.duration > 0) time = std::min(time, m->info.duration);
  const i64 ts = av_rescale(time + m->startTicks, AV_TIME_BASE, kTicksPerSecond);
  if (av_seek_frame(m->format, -1, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(m->format, -1, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return 0;
  ResetStream(m, time);
  return 1;
}

int HostMovieUpdate(HostMovie* m) {
  if (!m || m->failed) return 0;
  m->readBudget = kReadBudget;
  const i64 now = HostMovieTime(m);
  FeedSound(m, now);
  bool advanced = false;
  for (;;) {
    if (!m->haveNext) {
      if (m->videoDrained || !DecodeNextVideo(m)) break;
      m->haveNext = true;
    }
    // Frames up to the stream time are decoded; only the last of them is shown.
    if (m->nextTime > now) break;
    std::swap(m->current, m->next);
    av_frame_unref(m->next);
    m->currentTime = m->nextTime;
    m->haveCurrent = true;
    m->haveNext = false;
    advanced = true;
  }
  if (advanced) {
    m->currentConverted = ConvertCurrent(m);
    if (m->currentConverted) ++m->framesShown;
  }
  PumpSound(m);
  if (m->haveNext || !m->videoDrained) return 1;
  if (!m->haveCurrent) return 0;
  return now < m->currentTime + m->info.framePeriod ? 1 : 0;
}

const u32* HostMovieFramePixels(const HostMovie* m) {
  return m && m->haveCurrent && m->currentConverted ? m->pixels.data() : nullptr;
}

u32 HostMovieFramesShown(const HostMovie* m) { return m ? m->framesShown : 0; }

void HostMovieSetVolume(HostMovie* m, i32 hundredthsDb) {
  if (!m) return;
  m->gain = hundredthsDb <= -10000 ? 0.0f : float(std::pow(10.0, std::min(hundredthsDb, 0) / 2000.0));
  if (!m->source) return;
  AlScope scope(m->context);
  alSourcef(m->source, AL_GAIN, m->gain);
}

int HostMovieLoopbackOpen(i32 sampleRate) {
  if (g_loopback.device) return 1;
  if (!ThreadFns().ok || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return 0;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  g_loopback.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !g_loopback.render) return 0;
  g_loopback.device = open(nullptr);
  if (!g_loopback.device) return 0;
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                          ALC_FREQUENCY, sampleRate, 0};
  g_loopback.context = alcCreateContext(g_loopback.device, attrs);
  if (!g_loopback.context) {
    alcCloseDevice(g_loopback.device);
    g_loopback.device = nullptr;
    return 0;
  }
  return 1;
}

void HostMovieLoopbackRender(i16* samples, i32 frames) {
  if (!g_loopback.device || frames <= 0) return;
  AlScope scope(g_loopback.context);
  g_loopback.render(g_loopback.device, samples, frames);
}

void HostMovieLoopbackClose() {
  if (!g_loopback.device) return;
  alcDestroyContext(g_loopback.context);
  alcCloseDevice(g_loopback.device);
  g_loopback = Loopback{};
}

// This file is built as a module of its own (see host_module.h); the host
// reaches the functions above through this table.
extern "C" __attribute__((visibility("default"))) const HostMovieModule* KeltivaneMovieModule(
    const HostMovieImports* host) {
  if (!host || !host->timeMs || !host->clockIsDriven || !host->isHeadless || !host->openRead) return nullptr;
  g_host = host;
  static const HostMovieModule kTable = {
      HostMovieOpen,        HostMovieClose,        HostMovieGetInfo,   HostMovieRun,
      HostMovieStop,        HostMovieTime,         HostMovieSeek,      HostMovieUpdate,
      HostMovieFramePixels, HostMovieFramesShown,  HostMovieSetVolume, HostMovieLoopbackOpen,
      HostMovieLoopbackRender, HostMovieLoopbackClose,
  };
  return &kTable;
}
