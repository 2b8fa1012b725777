// The slot functions of the display: every picture of the game lives in one of
// 2,048 slots, addressed by number (-1 the back buffer).
#pragma once
#include "platform/graphics/display_state.h"

int CreateSlotSurface(int slot, int width, int height);  // 1/0
// As CreateSlotSurface, but a slot that has a surface keeps its memory where
// that holds the new size: for pictures made again at a new size every frame.
int ReshapeSlotSurface(int slot, int width, int height);  // 1/0
void ReleaseSlot(int slot);
int GetSlotSize(int slot, int* width, int* height);      // 1/0
void FillSlotColor(int slot, u32 colorBgr);              // 0x00BBGGRR
void FillSurfaceColor(HostSurface* surface, u32 colorBgr);
void FillSlotRectBlack(int slot, const Rect* rect);
// Planar pictures: 24-bit as three planes B, G, R of width*height bytes each.
int UploadPlanesToSlot(const u8* planes, int slot, int width, int height, int frameNumber,
                       const char* archive, const char* file, int toneMode);
// What UploadPlanesToSlot records once the pixels are in: the picture's
// colour key (its top-left pixel) and its source, for reloads.
void RecordSlotPicture(int slot, int width, int height, int frameNumber, const char* archive, const char* file,
                       int toneMode);
int UploadPlanesAt(const u8* planes, int slot, int width, int height, int x, int y, u32 overlayBits,
                   int greenKey);
void ReadDisplayPixelFormat(const HostSurface* surface);
// The pixel value at (x, y) of a surface in its own format; 0 outside it.
u32 ReadSurfacePixel(const HostSurface* surface, int x, int y);
// Converts the B, G, R planes of a width x height picture into the surface
// with its top-left at (x, y), clipped to the surface; with greenKey pure
// green (0, 255, 0) pixels leave the surface's pixel as it was.
void ConvertPlanesToSurface(const u8* planes, int width, int height, HostSurface* surface, int x, int y,
                            int greenKey);
// Copies the rectangle of slot src to the same place in slot dst (both of one
// depth, the rectangle inside both), writing only where they differ. *changed
// becomes the smallest rectangle holding every pixel that differed (empty
// when none did). 1/0; on 0 nothing was copied.
int CopySlotChanges(int dst, int src, const Rect* rect, Rect* changed);

// Readers of the slots' written damage, one for each copy that a pass keeps
// equal to its source (see SyncSlotChanges).
constexpr int kDamageScreenImage = 0;  // slot 1 from the shown capture
constexpr int kDamagePresent = 1;      // the back buffer from slot 1
// Not a copy: the stage composer, which draws again only where its sources
// or the capture slot it composes into were written since it last looked.
constexpr int kDamageStage = 2;
// A layer put over slot 1 at one place every pass (the message window): see
// PutSlotLayer.
constexpr int kDamageLayer = 3;
static_assert(kDamageScreenImage < kHostDamageReaders && kDamagePresent < kHostDamageReaders &&
              kDamageStage < kHostDamageReaders && kDamageLayer < kHostDamageReaders);

// CopySlotChanges for a pair that reader keeps equal: when the two were made
// equal inside rect by this reader's last call, only what either slot had
// written since can differ, and only that is compared; whole compares all of
// rect (the pair was not equal before, or another pair was kept). Afterwards
// both records of reader are empty. 1/0 as CopySlotChanges.
int SyncSlotChanges(int dst, int src, int reader, int whole, const Rect* rect, Rect* changed);

// SyncSlotChanges put off: the pair's records are taken now, the copy is made
// when either slot is next asked for, or dropped when a blit list covers all
// of what it would write with an opaque block first (the message window drawn
// over slot 1 every pass hides what the copy would bring back). A copy still
// waiting is made first, unless it goes into dst and whole covers all it
// would write: it is then dropped. 1/0 as SyncSlotChanges; on 0 nothing waits.
int DeferSlotSync(int dst, int src, int reader, int whole, const Rect* rect);
// DeferSlotSync for a new source src that is known to equal dst's old source
// (the one reader last made dst equal to) outside the count rectangles of
// moved: only those and what dst had written since are compared. At most
// kSlotCopyParts - 1 rectangles; more, or a count below 0, compares all of rect.
int DeferSlotSyncMoved(int dst, int src, int reader, const Rect* rect, const Rect* moved, int count);
// Makes the waiting copy now (nothing when none waits).
void SettleSlotCopy();
// The source slot whose pixels dst will hold everywhere in rect once the
// waiting copy is made, without making it; -1 when no copy into dst waits or
// the one that does leaves part of rect as dst holds it.
int WaitingWholeCopySource(int dst, const Rect& rect);
// For a blit list entry about to write block of dst from src: drops the
// waiting copy when the block covers it whole and opaque (no colour key, both
// surfaces usable, so the blit surely writes it all), else makes it first
// when it involves either slot. true when dropped: the block then still holds
// what the blit wrote there the pass before, so the blit is best made with
// CopyBlockChanges.
bool SettleSlotCopyForBlit(int dst, int src, const Rect& block, bool opaque);
// Copies the w x h block at (sx, sy) of s to (dx, dy) of d (both inside their
// surfaces, one depth, not one surface), writing only the differing spans;
// returns and records as written the box of what differed.
Rect CopyBlockChanges(HostSurface* d, i32 dx, i32 dy, const HostSurface* s, i32 sx, i32 sy, i32 w, i32 h);
void RunBlitList(const BlitCommand* list);
// The from rectangle of src onto dst at to's top left: a blit list of one.
void BlitSlot(int dst, int src, const Rect& from, const Rect& to);
// The whole game screen of src onto dst.
void BlitWholeSlot(int dst, int src);
// The opaque blit list entry that puts the from rectangle of slot src at
// (x, y) of slot dst, for a layer put at the same place every pass: after a
// put of the same rectangle to the same place, only what either slot had
// written since (the layer's own changes, whatever was drawn over it) is
// compared and copied, as the reader kDamageLayer recorded it. Anything
// else, or a block that does not lie whole inside both slots, is a plain blit.
void PutSlotLayer(int dst, int src, const Rect& from, i32 x, i32 y);
void RunSoftBlitList(const BlitCommand* list);
