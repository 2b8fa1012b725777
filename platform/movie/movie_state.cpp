#include "platform/movie/movie_state.h"

u32 MoviePlayMode;
