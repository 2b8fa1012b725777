// Voices on the two banks of voice channels, per-character settings and pans.
#pragma once
#include "platform/host/kelt_types.h"

void FadeOutVoiceBank(int channel);  // -1: every channel of the active bank
bool IsVoiceBankPlaying();
void StopLipSyncWhenVoicesEnd();  // stop request of a lip-sync mouth once no voice of the active bank plays
void FadeOutVoices();
void ClearPendingVoice1();  // the pending entry forgets its first voice
i32 GetPendingVoiceLength();  // decoded bytes of the pending entry's first voice; -1 when none or muted
extern u32 VoiceBank;  // 0 or 1: the bank of four channels the next voices use
int FindVoiceCharacter(const char* fileName);  // 0-17, or 18 for any other speaker
u32 GetVoiceVolumeSetting(int channel, int character);  // 0-1000
