/*
 * Turns a text script of timed input into a sorted event list and hands the events out as time
 * passes. A script is parsed, installed by HostInputScriptSet, and yields nothing until
 * HostInputScriptStart fixes its zero time. From then on the input layer and the window pump each
 * draw their own class of events from the shared list, without disturbing each other. Taking a
 * pointer event also updates the scripted pointer position. The list, both cursors and the start
 * time are shared between threads under one lock.
 */
#include "platform/host/host_input_script.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "platform/host/host_clock.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input.h"
#include "platform/host/host_keys.h"

namespace {
// The timer poller thread takes input events while the main thread takes
// window events, starts the script and reads the pointer: all under one lock.
std::mutex g_lock;
std::vector<HostScriptEvent> g_events;  // sorted by time
// Each cursor walks the whole list and steps over the other class.
size_t g_nextInput = 0;
size_t g_nextWindow = 0;
// Set once a script is installed, even before it has started.
bool g_active = false;
bool g_started = false;
u32 g_startMs = 0;
i32 g_pointerX = 0, g_pointerY = 0;

constexpr u32 kTapMs = 50;             // a tap holds the key or button this long
// Small enough that adding kTapMs to the latest time still fits a u32.
constexpr long kMaxTimeMs = 86400000;  // one day
constexpr long kMaxCoord = 100000;

// The whole word must be a number: "12x" fails because parsing stops at the x. strtol clamps an
// overflowing value to the limits of long, which the range test then rejects. On failure out is
// untouched.
bool ParseNumber(const std::string& s, long lo, long hi, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = strtol(s.c_str(), &end, 10);
  if (*end != 0 || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseButton(const std::string& s, u8* out) {
  // An empty name means left, which lets a script leave the button out.
  if (s.empty() || s == "left") *out = 0;
  else if (s == "right") *out = 1;
  else if (s == "middle") *out = 2;
  else return false;
  return true;
}

// Due events of one class in time order; window events are taken by the pump,
// the rest by the input layer, each with its own cursor.
bool NextOfClass(u32 nowMs, bool window, size_t* cursor, HostScriptEvent* out) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_active || !g_started) return false;
  u32 elapsed = TimeSince(nowMs, g_startMs);
  while (*cursor < g_events.size()) {
    const HostScriptEvent& e = g_events[*cursor];
    // The list is sorted, so the first event in the future ends the search; the cursor stays on it
    // for the next call.
    if (e.atMs > elapsed) return false;
    // Advances before the class test, so skipped events are not looked at again by this cursor.
    // With a key at 100, a close at 200 and a move at 300, at 250 ms the input side gets the key,
    // the window side gets the close, and the move waits.
    ++*cursor;
    if (IsScriptWindowEvent(e.kind) != window) continue;
    *out = e;
    if (e.kind == kScriptMouseMove || e.kind == kScriptButtonDown || e.kind == kScriptButtonUp) {
      g_pointerX = e.x;
      g_pointerY = e.y;
    }
    return true;
  }
  return false;
}
}  // namespace

// Stops at the first bad line with its number in error; out may then hold the events of earlier
// lines, still unsorted.
bool HostParseInputScript(const std::string& text, std::vector<HostScriptEvent>* out, std::string* error) {
  out->clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Blank and comment-only lines are skipped but counted, so error line numbers match the text.
    if (w.empty()) continue;
    // Returns false so that a caller can set the message and leave in one statement.
    auto fail = [&](const char* why) {
      *error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    long at;
    if (!ParseNumber(w[0], 0, kMaxTimeMs, &at)) return fail("expected a time in milliseconds");
    if (w.size() < 2) return fail("expected a command");
    const std::string& cmd = w[1];
    HostScriptEvent e = {};
    e.atMs = u32(at);
    if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
      if (w.size() != 3) return fail("expected one key name");
      e.key = HostKeyFromName(w[2].c_str());
      if (!e.key) return fail("unknown key name");
      e.kind = cmd == "keyup" ? kScriptKeyUp : kScriptKeyDown;
      out->push_back(e);
      // A tap becomes two events: "1000 key" with a name gives down at 1000 and up at 1050.
      if (cmd == "key") {
        e.kind = kScriptKeyUp;
        e.atMs += kTapMs;
        out->push_back(e);
      }
    } else if (cmd == "move" || cmd == "click" || cmd == "down" || cmd == "up") {
      long x, y;
      if (w.size() < 4 || w.size() > 5) return fail("expected x y [button]");
      if (!ParseNumber(w[2], -kMaxCoord, kMaxCoord, &x) || !ParseNumber(w[3], -kMaxCoord, kMaxCoord, &y))
        return fail("bad coordinate");
      if (!ParseButton(w.size() == 5 ? w[4] : std::string(), &e.button)) return fail("unknown button");
      if (cmd == "move" && w.size() == 5) return fail("move takes no button");
      e.x = i32(x);
      e.y = i32(y);
      if (cmd == "move") {
        e.kind = kScriptMouseMove;
        out->push_back(e);
      } else if (cmd == "click") {
        // The move comes first, at the same time as the press, so the pointer is in place before
        // the button goes down.
        e.kind = kScriptMouseMove;
        out->push_back(e);
        e.kind = kScriptButtonDown;
        out->push_back(e);
        e.kind = kScriptButtonUp;
        e.atMs += kTapMs;
        out->push_back(e);
      } else {
        e.kind = cmd == "down" ? kScriptButtonDown : kScriptButtonUp;
        out->push_back(e);
      }
    } else if (cmd == "wheel") {
      long n;
      if (w.size() != 3 || !ParseNumber(w[2], -1000, 1000, &n)) return fail("expected wheel steps");
      e.kind = kScriptWheel;
      e.wheel = i32(n);
      out->push_back(e);
    } else if (cmd == "close" || cmd == "focusout" || cmd == "focusin") {
      if (w.size() != 2) return fail((cmd + " takes nothing").c_str());
      e.kind = cmd == "close" ? kScriptClose : cmd == "focusout" ? kScriptFocusOut : kScriptFocusIn;
      out->push_back(e);
    } else {
      return fail("unknown command");
    }
  }
  // Taps add later releases out of order: taps at 0 and 20 are stored as 0, 50, 20, 70 and sorted
  // to 0, 20, 50, 70. The sort must be stable, or a click's press could pass its own move.
  std::stable_sort(out->begin(), out->end(),
                   [](const HostScriptEvent& a, const HostScriptEvent& b) { return a.atMs < b.atMs; });
  return true;
}

bool HostInputScriptLoadFromEnv(std::string* error) {
  const char* path = getenv("KELTIVANE_INPUT_SCRIPT");
  // No script requested counts as success.
  if (!path || !path[0]) return true;
  std::vector<u8> bytes;
  if (!HostReadFile(path, &bytes, 1 << 20)) {
    *error = std::string("cannot read ") + path;
    return false;
  }
  // Parsed into a local list, so a bad script leaves the installed one as it was.
  std::vector<HostScriptEvent> events;
  if (!HostParseInputScript(std::string(bytes.begin(), bytes.end()), &events, error)) {
    *error = std::string(path) + ": " + *error;
    return false;
  }
  HostInputScriptSet(events);
  return true;
}

void HostInputScriptSet(const std::vector<HostScriptEvent>& events) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_events = events;
    // Both cursors rewind together with the list swap, and the new script waits for its own start.
    g_nextInput = g_nextWindow = 0;
    g_active = true;
    g_started = false;
    g_pointerX = g_pointerY = 0;
  }
  // Called after the lock is released, since a hook that asks for script state would block on
  // g_lock.
  HostInputChanged();
}

bool HostInputScriptActive() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_active;
}

// Sets only the time base; events already taken are not replayed by a second start.
void HostInputScriptStart(u32 nowMs) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_startMs = nowMs;
    g_started = true;
  }
  HostInputChanged();
}

bool HostInputScriptNextInput(u32 nowMs, HostScriptEvent* out) { return NextOfClass(nowMs, false, &g_nextInput, out); }
bool HostInputScriptNextWindowEvent(u32 nowMs, HostScriptEvent* out) {
  return NextOfClass(nowMs, true, &g_nextWindow, out);
}

// Gives (0, 0) until the first pointer event is taken, not merely due.
void HostInputScriptPointer(i32* gameX, i32* gameY) {
  std::lock_guard<std::mutex> hold(g_lock);
  *gameX = g_pointerX;
  *gameY = g_pointerY;
}
