// Sound files of the story: "pan.dat" from a text list, and short test
// tones in Ogg Vorbis (fuzz seeds and checks of the decoder).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "message/pan_file.h"
#include "platform/files/ogg_writer.h"
#include "platform/host/host_files.h"
#include "tools/asset_command.h"

namespace {
// Each line "picture prefix xOffset": the stage picture, the voice-file
// prefix of the character it shows, and where in the picture the character
// stands. Blank lines and lines starting with ";" are skipped.
int PanTableCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    fprintf(stderr, "usage: kelt-asset pan-table <out pan.dat> <list.txt>\n");
    return 2;
  }
  std::ifstream in(args[1]);
  if (!in) {
    fprintf(stderr, "pan-table: cannot read %s: %s\n", args[1].c_str(), FileErrorText(errno).c_str());
    return 1;
  }
  std::vector<u8> out(4, 0);
  std::string line;
  u32 count = 0;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string picture, prefix;
    long x = 0;
    if (!(words >> picture >> prefix >> x) || x < -100000 || x > 100000) {
      fprintf(stderr, "pan-table: %s:%d: expected \"picture prefix xOffset\"\n", args[1].c_str(), lineNo);
      return 1;
    }
    PanEntry e = {};
    if (picture.size() >= sizeof e.picture || prefix.size() >= sizeof e.voicePrefix) {
      fprintf(stderr, "pan-table: %s:%d: a name is too long for its field\n", args[1].c_str(), lineNo);
      return 1;
    }
    u8 rec[sizeof(PanEntry)] = {};
    u32 ux = u32(i32(x));
    for (int i = 0; i < 4; ++i) rec[i] = u8(ux >> (8 * i));
    std::memcpy(rec + 4, picture.data(), picture.size());
    std::memcpy(rec + 17, prefix.data(), prefix.size());
    out.insert(out.end(), rec, rec + sizeof rec);
    ++count;
  }
  for (int i = 0; i < 4; ++i) out[size_t(i)] = u8(count >> (8 * i));
  if (!HostWriteFileAtomic(args[0], out.data(), out.size())) {
    fprintf(stderr, "pan-table: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}
// A sine of 441 Hz at a quarter of full scale; comments "NAME=value" go
// into the header (LOOPSTART, LOOPLENGTH).
int OggToneCommand(const std::vector<std::string>& args) {
  long channels = 0, rate = 0, ms = 0;
  if (args.size() < 4 || !ParseStrictInt(args[1], 1, 2, &channels) || !ParseStrictInt(args[2], 8000, 192000, &rate) ||
      !ParseStrictInt(args[3], 1, 60000, &ms)) {
    fprintf(stderr, "usage: kelt-asset ogg-tone <out.ogg> <channels 1-2> <rate 8000-192000> <ms> [NAME=value ...]\n");
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> comments;
  for (size_t i = 4; i < args.size(); ++i) {
    size_t eq = args[i].find('=');
    if (eq == std::string::npos || eq == 0) {
      fprintf(stderr, "ogg-tone: expected NAME=value, got \"%s\"\n", args[i].c_str());
      return 2;
    }
    comments.push_back({args[i].substr(0, eq), args[i].substr(eq + 1)});
  }
  size_t frames = size_t(ms) * size_t(rate) / 1000;
  std::vector<i16> pcm(frames * size_t(channels));
  for (size_t f = 0; f < frames; ++f)
    for (long c = 0; c < channels; ++c)
      pcm[f * size_t(channels) + size_t(c)] = i16(std::lrint(8192.0 * std::sin(2.0 * M_PI * 441.0 * double(f) / double(rate))));
  std::vector<u8> out;
  std::string error;
  if (!OggEncode(pcm, u32(channels), u32(rate), comments, 0.0f, &out, &error)) {
    fprintf(stderr, "ogg-tone: %s\n", error.c_str());
    return 1;
  }
  if (!HostWriteFileAtomic(args[0], out.data(), out.size())) {
    fprintf(stderr, "ogg-tone: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}
}  // namespace

KELT_ASSET_COMMAND("ogg-tone", "<out.ogg> <channels> <rate> <ms> [NAME=value ...]  a 441 Hz test tone in Ogg Vorbis",
                   OggToneCommand);
KELT_ASSET_COMMAND("pan-table", "<out pan.dat> <list.txt>  the sprites' voice pans from \"picture prefix xOffset\" lines",
                   PanTableCommand);
