// The choice window: a 576x400 box at (352, 35) with one row picture per
// shown choice, the choice text centred in it, and the last message shown in
// the window behind. The rows fade in when the menu opens and fade out, all
// but the chosen one, when a choice is made.
#pragma once
#include "platform/host/kelt_types.h"

constexpr i32 kChoiceBoxX = 352;
constexpr i32 kChoiceBoxY = 35;
constexpr i32 kChoiceBoxW = 576;
constexpr i32 kChoiceBoxH = 400;
constexpr i32 kChoiceRowH = 74;
constexpr i32 kChoiceRowStep = 80;

// The row pictures and masks of skin n and the text layer; part of the window
// skin's load. 1/0 (0 frees what was loaded).
int LoadChoiceWindowImages(int skin);
void FreeChoiceWindowImages();
// The same in two halves, as the skin's load makes them: the begin leaves
// the row pictures to the picture-job workers, the end waits for them (1/0,
// 0 frees what was loaded). Nothing may read the three slots in between.
int BeginChoiceWindowImages(int skin);
int EndChoiceWindowImages();

// Frame composer: per frame while a menu is open or the fade runs. redrawBox
// and redrawMessage are the menu's redraw flags as the composer hands them on.
void DrawChoiceWindow(int steps, u32 redrawBox, u32 redrawMessage);
void StartChoiceFade();
void StepChoiceFade(int steps);

// Row of shown choice k (0-based among the shown ones) inside the box, with
// `shown` rows.
inline i32 ChoiceRowTop(u32 shown, u32 k) { return (kChoiceBoxH - kChoiceRowH * i32(shown)) / 2 + kChoiceRowStep * i32(k); }

// What the input handlers use.
u32 ChoiceEnabledMask();  // bit i: choice i enabled
i32 ChoiceHighlight();  // -1 none
void SetChoiceHighlight(i32 choice);  // with a choice redraw
int PickChoice(i32 choice);  // backlog record, SelectChoice; 1 when chosen
int ChoiceWindowFading();
