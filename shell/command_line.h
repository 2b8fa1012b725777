// The game's command line: "/l<save path>" (or /l"<path with blanks>") loads a
// save at start-up, "/s" shows the start-up dialog even when it is switched
// off, "/w" turns the mouse wheel off, "/n" is accepted. Switches are
// lower-case only.
#pragma once
#include <string>

#include "platform/host/kelt_types.h"
#include "platform/input/input_devices.h"

extern u32 ForceStartupDialog;  // "/s"
// "/w" sets NoMouseWheel (platform/input/input_devices.h).

// Reads the command line (Shift-JIS, program name not included). startName
// holds kPathBytes bytes and is zeroed by the caller; it receives the save
// path of a "/l" switch, or "START". savePathFlag becomes 1 when a save path
// was given. Returns 0, or -1 for a malformed line ("/" alone, a bare "/l", an
// empty or too long save path), after which the program ends silently.
int ParseCommandLine(const char* commandLine, char* startName, u32* savePathFlag);

// Length in bytes of the switch token at text: double-byte characters count 2,
// printable single bytes 1; a blank, a comma, a non-printable byte or the end
// stops it.
int MeasureSwitchToken(const char* text);
// Bytes before the next double quote, double-byte aware; a non-printable byte
// or the end also stops it.
int MeasureQuotedText(const char* text);

// Joins the program's arguments (UTF-8, argv[0] excluded) into one Shift-JIS
// command line, quoting a "/l" path that holds blanks or commas, as the
// system's own command line would carry it.
std::string JoinCommandLine(int argc, char** argv);
