// Quick saves and auto saves.
#pragma once

void RunPendingAutoSave();  // once per pass, after the frame is presented
