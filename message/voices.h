// Voices on the two banks of voice channels, per-character settings and pans.
#pragma once
#include "platform/host/kelt_types.h"

void FadeOutVoiceBank(int channel);  // -1: every channel of the active bank
bool IsVoiceBankPlaying();
void StopLipSyncWhenVoicesEnd();  // stop request of a lip-sync mouth once no voice of the active bank plays
void FadeOutVoices();
void ClearPendingVoice1();  // the pending entry forgets its first voice
i32 GetPendingVoiceLength();  // decoded bytes of the pending entry's first voice; -1 when none or muted
