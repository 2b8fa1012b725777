// The screens' answers to what the message room asks of them.
#include "message/message_hooks.h"

#include "screens/backlog_screen.h"

namespace {

struct Fill {
  Fill() {
    MessageHooks.BacklogScreenEntry = BacklogScreenEntry;
    MessageHooks.BacklogScreenLine = BacklogScreenLine;
  }
} fill;

}  // namespace
