#include "platform/movie/movie_player.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void StopMovie() {}
KELT_STANDIN void ResumeMovie() {}
KELT_STANDIN void CloseMovie() {}
KELT_STANDIN void ReleaseMovie() {}
KELT_STANDIN int IsMovieOpen() { return 0; }
KELT_STANDIN u32 UpdateMovieFrame(int slot, const Rect* rect, u32 keepPosition) { return 0; }
KELT_STANDIN int SkippableMovieRunning() { return 0; }
KELT_STANDIN void EndMovieNow() {}
