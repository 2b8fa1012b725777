/*
 * Queries the x86 CPUID instruction and unpacks single feature bits from its registers. On other
 * processors the queries give zero, and DetectCpuFeatures returns before it touches the record.
 * The helpers run the instruction again on each call, so the only stored result is the record the
 * caller passes in.
 */
#include "shell/cpu_features.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KELT_HAS_CPUID 1
#else
#define KELT_HAS_CPUID 0
#endif

CpuFeatures CpuFeatureSet;

namespace {
bool Leaf(unsigned leaf, unsigned* a, unsigned* b, unsigned* c, unsigned* d) {
#if KELT_HAS_CPUID
  return __get_cpuid(leaf, a, b, c, d) != 0;
#else
  return false;
#endif
}

u32 Leaf1Edx() {
  unsigned a, b, c, d;
  return Leaf(1, &a, &b, &c, &d) ? d : 0;
}

u32 ExtendedEdx() {
  unsigned a, b, c, d;
  // Leaf 0x80000000 returns the highest extended leaf in eax; a processor that lacks 0x80000001
  // gives 0 here, so both 3DNow! tests answer no.
  if (!Leaf(0x80000000u, &a, &b, &c, &d) || a < 0x80000001u) return 0;
  return Leaf(0x80000001u, &a, &b, &c, &d) ? d : 0;
}
}  // namespace

int HasCpuid() {
#if KELT_HAS_CPUID
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return 0;
#endif
}

void GetCpuVendor(char vendor[13]) {
  unsigned a, b, c, d;
  memset(vendor, 0, 13);
  if (!Leaf(0, &a, &b, &c, &d)) return;
  // CPUID spreads the vendor text over ebx, edx, ecx in that order; the thirteenth byte stays 0
  // from the memset.
  memcpy(vendor, &b, 4);
  memcpy(vendor + 4, &d, 4);
  memcpy(vendor + 8, &c, 4);
}

int Has3DNow() { return (ExtendedEdx() >> 31) & 1; }
int Has3DNowExt() { return (ExtendedEdx() >> 30) & 1; }
int HasSse() { return (Leaf1Edx() >> 25) & 1; }
int HasSse2() { return (Leaf1Edx() >> 26) & 1; }

void DetectCpuFeatures(CpuFeatures* f) {
  if (!HasCpuid()) return;
  GetCpuVendor(f->vendor);
  u32 edx = Leaf1Edx();
  f->fpu = edx & 1;
  f->mmx = (edx >> 23) & 1;
  f->amd3DNow = u32(Has3DNow());
  f->amd3DNowExt = u32(Has3DNowExt());
  f->sse = (edx >> 25) & 1;
  f->sse2 = (edx >> 26) & 1;
}

u32 GetCpuCaps() {
  u32 edx = Leaf1Edx();
  return ((edx >> 23) & 1) | (((edx >> 25) & 1) << 1);
}
