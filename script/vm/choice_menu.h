// The open choice menu: up to five items, each a variable operation, a jump
// in the script or another script. Saved raw in every slot save (6,580 bytes),
// so a game saved at a choice reopens at it. Zeroed by the game start-up and
// the return to the title.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"
#include "script/vm/script_interpreter.h"

struct HostWindow;

constexpr int kChoiceItems = 5;
constexpr int kChoiceLabelBytes = 1024;
constexpr int kChoiceScriptBytes = 262;

enum ChoiceKind : u8 {
  kChoiceVariable = 3,  // a variable operation
  kChoiceJump = 6,      // a jump in the body
  kChoiceScript = 7,    // another script
};

struct ChoiceRecord {
  u32 enabled;        // shown and choosable
  u8 kind;            // ChoiceKind
  u8 op;              // variable operation 0-6 (kind 3)
  u8 reserved0[2];
  u32 hover;          // highlighted (mouse or key focus)
  u32 target;         // body offset (kind 6)
  u16 messageId;      // read-mark id
  u16 reserved1;
  i32 variable;       // kind 3
  u16 value;          // kind 3, resolved when the menu opened
  char label[kChoiceLabelBytes];    // Shift-JIS, NUL-terminated
  char script[kChoiceScriptBytes];  // kind 7
};
static_assert(sizeof(ChoiceRecord) == 1312);
static_assert(offsetof(ChoiceRecord, hover) == 8);
static_assert(offsetof(ChoiceRecord, messageId) == 16);
static_assert(offsetof(ChoiceRecord, variable) == 20);
static_assert(offsetof(ChoiceRecord, value) == 24);
static_assert(offsetof(ChoiceRecord, label) == 26);
static_assert(offsetof(ChoiceRecord, script) == 1050);

struct ChoiceMenuBlock {
  u32 open;           // waiting for the player
  u32 redrawBox;      // the box must be drawn again
  u32 redrawMessage;  // the message behind the box must be drawn again
  i32 count;          // items of the record
  u32 enabledCount;   // items shown
  ChoiceRecord items[kChoiceItems];
};
static_assert(sizeof(ChoiceMenuBlock) == 6580);
static_assert(offsetof(ChoiceMenuBlock, items) == 20);
extern ChoiceMenuBlock ChoiceMenu;

int ChoiceMenuOpen();  // 1 while a choice menu is open

// The choice record: fills the menu and opens it (the frame ends), or passes
// over it when no item is enabled.
ScriptFlow OpChoice(const ScriptRecord& rec, const ScriptContext& ctx);

// Carries item index (0-4, counting disabled items) out. 1 when done; 0 for
// an index that names no enabled item, or when the item's script failed to
// load (the game then ends after its message).
int SelectChoice(int index, HostWindow* window);

// Checks a menu read from a save before it replaces the running one: count,
// enabled flags and count, kinds, operations, the labels' and names' NULs.
// (A jump target is checked against the body when the item is chosen.) 1 when sound.
int ValidateChoiceMenu(const ChoiceMenuBlock& menu);
