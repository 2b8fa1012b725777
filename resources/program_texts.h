// The program's fixed texts, kept here as UTF-8 and turned into Shift-JIS once
// at start-up by their users (the string table, the start-up dialog).
#pragma once
#include "platform/host/host_startup_dialog.h"

// Names of the product, used in captions, the settings key paths and the save
// folder. Plain ASCII, the same in both encodings.
constexpr const char* kProductFullTitle = "Dovranique";
constexpr const char* kProductShortName = "Keltivane";
constexpr const char* kMakerName = "Vantrel";

// String table ids 1 to 17, in order.
constexpr int kStringTableCount = 17;
extern const char* const kStringTableUtf8[kStringTableCount];

// Start-up dialog: the entries of the scaling list and of the controller list,
// and the pieces of its labels.
extern const char* const kScalingModeNamesUtf8[4];
extern const char* const kJoyPadNamesUtf8[3];
extern const char* const kSizeLabelPixelsUtf8;      // after "<w> x <h>"
extern const char* const kScreenResolutionUtf8;     // monitor size line
extern const char* const kInternalResolutionUtf8;   // game picture size line
extern const char* const kScreenCoordinatesUtf8;    // monitor rectangle line

extern const StartupDialogCaptions kStartupDialogCaptionsUtf8;

// Messages of the slot saves: a save that could not be written and one that
// could not be loaded, each with the file's title (what is wrong with a
// refused file goes to standard error, not into the box).
extern const char* const kSaveWriteErrorUtf8;
extern const char* const kSaveLoadErrorUtf8;
// The save and load page's summary line of a save file it cannot read.
extern const char* const kSaveDamagedUtf8;
// The chips' status texts, by status 0-5; the third holds "%s" for the entry name.
constexpr int kChipStatusTextCount = 6;
extern const char* const kChipStatusTextsUtf8[kChipStatusTextCount];

// The settings screen's preview: the sample speaker and the sample line
// ("\n" as the two characters of the markup's line break).
extern const char* const kConfigSampleNameUtf8;
extern const char* const kConfigSampleTextUtf8;
