// Files of a test's own put into a game's installation folder, made by the
// asset tool as the sample story's are.
#pragma once
#include <string>

class GameProcess;

// Assembles the script text and installs it as NAME.zsr ("START" is the
// script a new game starts with). False when the tool refuses it.
bool InstallScript(GameProcess& game, const std::string& name, const std::string& text);
// Adds ENTRY (e.g. "TONE.ogg") to the installed archive (e.g. "bgm.arc", made
// from the sample story's): the asset tool's 441 Hz stereo tone at a quarter
// of full scale, 44.1 kHz, ms long. False when a step fails.
bool InstallTone(GameProcess& game, const std::string& archive, const std::string& entry, int ms);
// The tone's level: its RMS, of full scale, in either channel at full volume.
constexpr double kToneLevel = 0.25 / 1.4142135623730951;
