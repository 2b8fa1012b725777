// What the processor can do, for the display's choice of blitters.
#pragma once
#include "platform/host/kelt_types.h"

struct CpuFeatures {
  char vendor[13];  // 12-character vendor string and a NUL
  u32 fpu, mmx, amd3DNow, amd3DNowExt, sse, sse2;
};

extern CpuFeatures CpuFeatureSet;

// Fills the record when the processor answers CPUID; otherwise leaves it.
void DetectCpuFeatures(CpuFeatures* f);
int HasCpuid();
void GetCpuVendor(char vendor[13]);
int Has3DNow();
int Has3DNowExt();
int HasSse();
int HasSse2();
// Bit 0 MMX, bit 1 SSE.
u32 GetCpuCaps();
