// The platform's hooks: filled by the rooms above before main runs, each
// reported by name while unset, and each reaching the owner it names.
#include "platform/platform_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "screens/yes_no_dialog.h"

namespace {

TEST(PlatformHooks, TheGameFillsEveryHookBeforeMain) {
  const char* unset = FirstUnsetPlatformHook();
  EXPECT_STREQ(unset ? unset : "", "");
}

TEST(PlatformHooks, AnUnsetHookIsReportedByName) {
  struct Case {
    const char* name;
    void (*unset)(PlatformHookTable*);
  };
  const Case cases[] = {
      {"YesNoSelection", [](PlatformHookTable* t) { t->YesNoSelection = nullptr; }},
      {"TrackCursorOverLinks", [](PlatformHookTable* t) { t->TrackCursorOverLinks = nullptr; }},
      {"RestoreDisplayAssets", [](PlatformHookTable* t) { t->RestoreDisplayAssets = nullptr; }},
      {"RenderMessageText", [](PlatformHookTable* t) { t->RenderMessageText = nullptr; }},
  };
  const PlatformHookTable filled = PlatformHooks;
  for (const Case& c : cases) {
    c.unset(&PlatformHooks);
    const char* name = FirstUnsetPlatformHook();
    EXPECT_STREQ(name ? name : "(none)", c.name);
    PlatformHooks = filled;
  }
  // Every pointer of the table is in the list above.
  static_assert(sizeof(PlatformHookTable) == sizeof cases / sizeof cases[0] * sizeof(void (*)()));
}

TEST(PlatformHooks, TheChipBoxReadsTheDialogsSelection) {
  const i32 kept = YesNoDialogState.selection;
  for (i32 selection : {kYesNoNone, kYesNoYes, kYesNoNo, kYesNoCancelled}) {
    YesNoDialogState.selection = selection;
    EXPECT_EQ(PlatformHooks.YesNoSelection(), selection);
  }
  YesNoDialogState.selection = kept;
}

}  // namespace
