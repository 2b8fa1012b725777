/*
 * Cuts CP932 strings on character boundaries and converts them to and from Unicode through one
 * shared iconv loop.
 */
#include "platform/host/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

size_t SjisCopyBounded(char* dst, size_t cap, const char* src) {
  if (cap == 0) return 0;
  size_t i = 0;
  while (src[i] != 0) {
    size_t n = size_t(SjisCharLen(src + i));
    // Reserves the byte for the NUL: with cap 4 and two double-byte characters, the second would
    // reach 4, so only 2 bytes are copied.
    if (i + n >= cap) break;
    i += n;
  }
  memcpy(dst, src, i);
  dst[i] = 0;
  return i;
}

namespace {

std::string Convert(const char* to, const char* from, const std::string& in, const char* bad, size_t badLen) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return std::string();
  std::string out;
  out.reserve(in.size() * 2);
  char buf[1024];
  char* ip = const_cast<char*>(in.data());
  size_t il = in.size();
  while (il > 0) {
    char* op = buf;
    size_t ol = sizeof buf;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.append(buf, size_t(op - buf));
    if (r == (size_t)-1) {
      // A full buffer is no error: iconv has moved ip and il past what it converted, so the next
      // round goes on from there.
      if (errno == E2BIG) continue;
      // An invalid or incomplete sequence: skip one byte and mark it.
      out.append(bad, badLen);
      ++ip;
      --il;
    }
  }
  char* op = buf;
  size_t ol = sizeof buf;
  iconv(cd, nullptr, nullptr, &op, &ol);
  out.append(buf, size_t(op - buf));
  iconv_close(cd);
  return out;
}

}  // namespace

std::string SjisToUtf8(const std::string& sjis) { return Convert("UTF-8", "CP932", sjis, "?", 1); }

std::string Utf8ToSjis(const std::string& utf8) { return Convert("CP932", "UTF-8", utf8, "?", 1); }

std::u32string SjisToUtf32(const std::string& sjis) {
  static const char32_t q = U'?';
  // Naming the byte order keeps iconv from writing a byte order mark. The replacement is passed as
  // four raw bytes, so raw stays a multiple of 4 long.
  std::string raw = Convert("UTF-32LE", "CP932", sjis, reinterpret_cast<const char*>(&q), 4);
  std::u32string out(raw.size() / 4, 0);
  memcpy(out.data(), raw.data(), out.size() * 4);
  return out;
}
