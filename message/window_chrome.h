// The message window's frame, icons and mode indicators.
#pragma once

int IsSkipOrAutoActive();  // 1 while skip, read-skip or auto mode runs
