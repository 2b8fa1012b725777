// Actions carried out once their yes/no question has been answered, and the
// close of the window turned into the quit question.
#pragma once

struct HostWindow;

void RunSystemRequest(HostWindow* window);  // once per frame
