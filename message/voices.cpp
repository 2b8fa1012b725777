#include "message/voices.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void FadeOutVoiceBank(int channel) {}
KELT_STANDIN bool IsVoiceBankPlaying() { return false; }
KELT_STANDIN void StopLipSyncWhenVoicesEnd() {}
KELT_STANDIN void FadeOutVoices() {}
KELT_STANDIN void ClearPendingVoice1() {}
KELT_STANDIN i32 GetPendingVoiceLength() { return -1; }
KELT_STANDIN u32 VoiceBank = 0;
KELT_STANDIN int FindVoiceCharacter(const char* fileName) { return 18; }
KELT_STANDIN u32 GetVoiceVolumeSetting(int channel, int character) { return 0; }
