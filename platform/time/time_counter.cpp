#include "platform/time/time_counter.h"

void AdvanceCounter(TimeCounter* c, u32 dt) {
  if (!c->active) return;
  if (c->delay) {
    u64 waited = u64(c->delayElapsed) + dt;
    if (waited < c->delay) {
      c->delayElapsed = u32(waited);
      return;
    }
    dt = u32(waited - c->delay);
    c->delayElapsed = u32(waited > 0xFFFFFFFFu ? 0xFFFFFFFFu : waited);
    c->started = 1;
    c->delay = 0;
  }
  if (dt == 0) return;
  u64 cur = u64(c->current) + dt;
  if (c->loops != 0) {
    if (c->end == 0) {
      // A cycle of no length wraps without end: the repeats are all used up
      // at once instead of looping forever.
      if (c->loops > 0) c->loops = 0;
      c->current = 0;
      return;
    }
    if (cur > c->end) {
      // The number of times "while current > end: current -= end" runs.
      u64 wraps = (cur - 1) / c->end;
      cur -= wraps * c->end;
      if (c->loops > 0) c->loops = wraps >= u64(c->loops) ? 0 : c->loops - i32(wraps);
    }
    c->current = u32(cur);
    return;
  }
  if (cur >= c->end) {
    c->current = c->end;
    c->active = 0;
  } else {
    c->current = u32(cur);
  }
}

double GetCounterProgress(const TimeCounter* c) {
  if (!c->active || c->end == 0) return 0.0;
  return double(c->current) / double(c->end);
}
