// A small pool of persistent threads for picture work that may run beside the
// main thread's drawing (a sprite scaled or turned while the background is
// composed). A job touches only the surfaces and masks its caller hands it;
// the caller waits for the job before it reads or changes any of them. The
// pixels are those the main thread would make: only the time is shared.
#pragma once
#include <functional>

// Starts job on a worker and returns its ticket (1 or more); with no worker
// to be had the job runs here and the ticket is 0.
int StartPictureJob(std::function<void()> job);
// Starts count jobs at once, job(i) for i in [0, count), their tickets into
// tickets[0..count): queued together under one lock and the workers woken
// by one call, so that the first worker to wake does not hold the queue
// while the caller is still adding to it.
void StartPictureJobs(int count, const std::function<void(int)>& job, int* tickets);
// Returns once the job of ticket has run (at once for ticket 0); a job that
// no worker has begun yet is run on the caller's thread.
void WaitPictureJob(int ticket);
// As WaitPictureJob, running other waiting jobs on the calling thread
// meanwhile (the bands of a picture being turned, say) instead of idling.
// Only for a caller between its own drawing steps: a job run here uses the
// thread's own working buffers, which must not be in use further up.
void WaitPictureJobHelping(int ticket);
