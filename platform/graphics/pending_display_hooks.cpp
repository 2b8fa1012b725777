// Stand-in until the frame composer provides it; the real definition replaces
// it at link time.
#define KELT_PENDING __attribute__((weak))

KELT_PENDING void RestoreDisplayAssets() {}
