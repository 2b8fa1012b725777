// The bytes of a ".zsr" script file and the names scripts may have: what the
// assembler writes, the loader reads and a save names.
//
// A script file is a body of instruction records followed by an 8-byte
// trailer of two u32 words. Every body byte is stored rotated left by
// kScriptScrambleBits; the trailer is stored plain.
#pragma once
#include <vector>

#include "platform/host/kelt_types.h"

constexpr int kScriptScrambleBits = 3;
constexpr u32 kScriptTrailerBytes = 8;
constexpr int kScriptNameBytes = 20;      // 19 characters and the NUL
constexpr int kSavedScriptNameBytes = 17; // what a slot save keeps (16 characters)
constexpr u32 kMaxScriptBodyBytes = 16u << 20;

inline u8 ScrambleScriptByte(u8 b) { return u8((b << kScriptScrambleBits) | (b >> (8 - kScriptScrambleBits))); }
inline u8 UnscrambleScriptByte(u8 b) { return u8((b >> kScriptScrambleBits) | (b << (8 - kScriptScrambleBits))); }

// Builds the bytes of a script file from a plain body and the trailer words.
std::vector<u8> MakeScriptFile(const std::vector<u8>& body, u32 trailer0 = 0, u32 trailer1 = 0);

// A name is usable when it has 1..19 bytes and neither a path separator, a
// drive colon nor "..".
bool IsValidScriptName(const char* name);
