/*
 * Plays one movie at a time through MovieState, which the functions here share. Opening creates
 * the stream and a 32-bit surface of the movie's size; a separate start sets it running. Each
 * update then copies the newest decoded picture into that surface and from there into the slot.
 * Stopping and releasing note the stream time, so that a reopen can continue from it.
 */
#include "platform/movie/movie_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/files/arc_archive.h"
#include "platform/graphics/display_state.h"
#include "platform/graphics/soft_blit.h"
#include "platform/graphics/surface_slots.h"
#include "platform/graphics/transition_state.h"
#include "platform/host/host_files.h"
#include "platform/host/host_movie.h"
#include "platform/host/host_surface.h"
#include "state/user_settings.h"

namespace {

// A game path ("\" separators, any letter case) as a host path; "" when it
// cannot be resolved or would leave its base folder.
std::string ResolveMoviePath(const char* name) {
  // A leading separator selects the root as base: "\mov\a" is looked up as "mov/a" under "/",
  // while "mov\a" is looked up under the current folder.
  std::string n(name);
  std::replace(n.begin(), n.end(), '\\', '/');
  if (!n.empty() && n[0] == '/') return HostResolvePath("/", n.substr(1));
  return HostResolvePath(GetCurrentFolder(), n);
}

// The latest decoded frame into the frame surface, when there is a new one.
void TakeNewFrame() {
  static u32 taken = 0;
  HostMovie* m = MovieState.stream;
  const u32 shown = HostMovieFramesShown(m);
  const u32* px = HostMovieFramePixels(m);
  // The count in taken outlives a movie and may happen to equal the next one's; frameReady,
  // cleared on open, still forces the first copy.
  if (!px || (MovieState.frameReady && shown == taken)) return;
  HostSurface* s = MovieState.frameSurface;
  const size_t rowBytes = size_t(s->width) * 4;
  // Decoded rows are packed at width * 4 bytes while the surface steps by its pitch, so rows are
  // copied singly.
  for (i32 y = 0; y < s->height; ++y)
    memcpy(s->pixels + size_t(y) * size_t(s->pitch), px + size_t(y) * size_t(s->width), rowBytes);
  HostMarkSurfaceWritten(s, Rect{0, 0, s->width, s->height});
  MovieState.frameReady = 1;
  taken = shown;
}

// 1:1 copy of the frame to (x, y) of dst, clipped.
void CopyFrame(HostSurface* dst, i32 x, i32 y) {
  HostSurface* src = MovieState.frameSurface;
  if (dst->bitsPerPixel != 32) {
    const Rect s{0, 0, src->width, src->height};
    const Rect d{x, y, x + src->width, y + src->height};
    SoftBlit(&s, dst, src, &d, nullptr, nullptr, 0, 0);
    return;
  }
  // With x = -10 and movie and target both 1280 wide, left is 0 and right 1270, and copying starts
  // at source column left - x = 10.
  const i32 left = std::max(x, 0), top = std::max(y, 0);
  const i32 right = std::min(x + src->width, dst->width), bottom = std::min(y + src->height, dst->height);
  if (left >= right || top >= bottom) return;
  u8* d = HostLockSurfaceRect(dst, nullptr, Rect{left, top, right, bottom});
  if (!d) return;
  // The locked pointer is offset by the full row and column, so it stands for the surface's
  // corner, not the rectangle's.
  for (i32 row = top; row < bottom; ++row)
    memcpy(d + size_t(row) * size_t(dst->pitch) + size_t(left) * 4,
           src->pixels + size_t(row - y) * size_t(src->pitch) + size_t(left - x) * 4, size_t(right - left) * 4);
  HostUnlockSurface(dst);
}

void DrawFrameInto(HostSurface* dst, const Rect* rect) {
  if (!MovieState.frameReady) return;
  const i32 w = MovieState.movieRect.right, h = MovieState.movieRect.bottom;
  // A slot made at the movie's size takes the whole frame, wherever the
  // caller places the picture on the stage.
  if (dst->width == w && dst->height == h) {
    CopyFrame(dst, 0, 0);
    return;
  }
  if (rect->right - rect->left == w && rect->bottom - rect->top == h) {
    CopyFrame(dst, rect->left, rect->top);
    return;
  }
  SoftBlit(&MovieState.movieRect, dst, MovieState.frameSurface, rect, nullptr, nullptr, GameSettings.UseFilt ? 1 : 0,
           0);
}

}  // namespace

i32 MovieVolumeHundredthsDb(u32 volume) {
  // The logarithm of 0 is not finite, so silence gets the floor directly; 1000 gives 0 and 500
  // gives -602.
  if (volume == 0) return -10000;
  volume = std::min<u32>(volume, 1000);
  return i32(std::trunc(2000.0 * std::log10(double(volume) / 1000.0)));
}

i32 OpenMovie(const char* name, i32 reopen) {
  // Comes before the name is checked, so even a refused name closes the old movie. It also updates
  // keptTime, which a reopen seeks to below.
  ReleaseMovie();
  std::string path;
  if (reopen) {
    path = MovieState.keptName;
  } else {
    if (!name || !name[0]) return 0;
    path = ResolveMoviePath(name);
  }
  // The path must leave room for the NUL that is copied into keptName with it.
  if (path.empty() || path.size() >= sizeof MovieState.keptName) return 0;
  HostMovie* m = HostMovieOpen(path.c_str(), GameSettings.Mute[3] ? 0 : 1);
  if (!m) return 0;
  HostMovieInfo info{};
  HostMovieGetInfo(m, &info);
  HostSurface* frame = HostCreateSurface(info.width, info.height, 32);
  if (!frame) {
    HostMovieClose(m);
    return 0;
  }
  HostMovieSetVolume(m, MovieVolumeHundredthsDb(GameSettings.Volume[3]));
  // State is written only once stream and surface both exist, so the failures above leave it
  // released and empty.
  MovieState.stream = m;
  MovieState.frameSurface = frame;
  MovieState.frameReady = 0;
  MovieState.running = 0;
  MovieState.movieRect = Rect{0, 0, info.width, info.height};
  memcpy(MovieState.keptName, path.c_str(), path.size() + 1);
  if (reopen) HostMovieSeek(m, MovieState.keptTime);
  return 1;
}

i32 StartMovieStream() {
  if (!MovieState.stream) return 0;
  HostMovieRun(MovieState.stream);
  MovieState.running = 1;
  return 1;
}

u32 UpdateMovieFrame(int slot, const Rect* rect, u32 keepPosition) {
  HostMovie* m = MovieState.stream;
  if (!m || !rect) return 0;
  HostSurface* dst = GetSlotSurface(slot);
  if (!dst) return 0;
  if (HostMovieUpdate(m)) {
    TakeNewFrame();
    DrawFrameInto(dst, rect);
    return 0;
  }
  // Below mode 3 the stream is gone after this returns 1; modes 3 and 4 keep it open.
  if (MoviePlayMode < 3) {
    ReleaseMovie();
    return 1;
  }
  if (!keepPosition) {
    // Back to the start; the first frame is drawn by the next update.
    HostMovieSeek(m, 0);
    HostMovieUpdate(m);
  }
  return 1;
}

void StopMovie() {
  if (!MovieState.stream) return;
  HostMovieStop(MovieState.stream);
  MovieState.running = 0;
  // ResumeMovie compares this with the stream's time to decide whether it must seek.
  MovieState.keptTime = HostMovieTime(MovieState.stream);
}

void ResumeMovie() {
  HostMovie* m = MovieState.stream;
  if (!m) return;
  // Nothing moved the stream since it stopped: decoding goes on where it was.
  if (HostMovieTime(m) != MovieState.keptTime) HostMovieSeek(m, MovieState.keptTime);
  HostMovieRun(m);
  MovieState.running = 1;
}

void CloseMovie() {
  StopMovie();
  ReleaseMovie();
}

void ReleaseMovie() {
  if (MovieState.stream) {
    HostMovieStop(MovieState.stream);
    MovieState.keptTime = HostMovieTime(MovieState.stream);
    HostMovieClose(MovieState.stream);
  }
  HostDestroySurface(MovieState.frameSurface);
  MovieState.stream = nullptr;
  MovieState.frameSurface = nullptr;
  MovieState.frameReady = 0;
  MovieState.running = 0;
}

int IsMovieOpen() { return MovieState.stream ? 1 : 0; }

i64 GetMovieTime() { return MovieState.stream ? HostMovieTime(MovieState.stream) : 0; }

i32 RestoreSavedMovie(u32 mode, const char* name, i64 position) {
  MoviePlayMode = 0;
  ReleaseMovie();
  // memchr finds a NUL within the 13 bytes before name is used as a string, so an unterminated
  // field is refused.
  if ((mode != 3 && mode != 4) || !name || memchr(name, 0, kMovieNameBytes) == nullptr || !name[0]) return 0;
  if (!OpenMovie(name, 0)) return 0;
  HostMovieInfo info{};
  HostMovieGetInfo(MovieState.stream, &info);
  position = std::max<i64>(position, 0);
  // A duration of 0 sets no upper limit.
  if (info.duration > 0) position = std::min(position, info.duration);
  const bool slotMade = mode == 3 ? CreateSlotSurface(kSlotBackground, 1280, 720)
                                  : CreateSlotSurface(kSlotView, info.width, info.height);
  // The stream is already open here, so a failure has to release it; MoviePlayMode is still 0 from
  // above.
  if (!slotMade || !HostMovieSeek(MovieState.stream, position) || !StartMovieStream()) {
    ReleaseMovie();
    return 0;
  }
  MoviePlayMode = mode;
  return 1;
}

int SkippableMovieRunning() { return MoviePlayMode == 2 && MovieState.stream ? 1 : 0; }

void EndMovieNow() {
  if (!SkippableMovieRunning()) return;
  HostSurface* shown = GetSlotSurface(int(TransitionState.shownSlot));
  if (shown) {
    const Rect full{0, 0, 1280, 720};
    // Drawing must precede ReleaseMovie, which destroys the frame surface. If no picture was ever
    // decoded, the slot stays as it was.
    TakeNewFrame();
    DrawFrameInto(shown, &full);
  }
  ReleaseSlot(kSlotMovie);
  ReleaseMovie();
  MoviePlayMode = 0;
  MovieScriptMode = 0;
}
