// Splits the rows of a whole-screen picture operation between the calling
// thread and the picture-job workers. Every row is written by exactly one
// thread and depends on nothing another thread writes, so the pixels are the
// same whatever the split and the timing.
#pragma once
#include "platform/host/kelt_types.h"

// Calls band(ctx, first, end) over consecutive bands covering [0, rows) and
// returns when all are done. Small jobs and a one-core machine run inline on
// the caller.
void RunRowBands(i32 rows, void (*band)(void* ctx, i32 first, i32 end), void* ctx);

// Lambda form: fn(first, end).
template <class Fn>
void ForRowBands(i32 rows, Fn&& fn) {
  RunRowBands(rows, [](void* c, i32 first, i32 end) { (*static_cast<Fn*>(c))(first, end); }, &fn);
}

// As RunRowBands, in bands of bandRows rows that the threads take one at a
// time from the top: work that is heavier in some rows than in others, or a
// worker that starts late, is shared out. Each band is still done whole by
// one thread.
void RunSharedRowBands(i32 rows, i32 bandRows, void (*band)(void* ctx, i32 first, i32 end), void* ctx);

template <class Fn>
void ForSharedRowBands(i32 rows, i32 bandRows, Fn&& fn) {
  RunSharedRowBands(rows, bandRows, [](void* c, i32 first, i32 end) { (*static_cast<Fn*>(c))(first, end); }, &fn);
}

// Threads that share the work, the caller included (1: no pool). Tests and
// benchmarks set it to compare or to measure one core; 0 restores the
// default (the machine's cores, at most 4).
void SetRowWorkerCount(int count);
int RowWorkerCount();
