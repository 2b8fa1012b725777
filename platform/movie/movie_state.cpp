#include "platform/movie/movie_player.h"

// Which movie plays and where; 0 while none does. Cleared by the movie stop.
u32 MoviePlayMode;
u32 MovieScriptMode;
char MovieName[kMovieNameBytes];
MovieStateBlock MovieState;
