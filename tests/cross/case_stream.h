// SPDX-License-Identifier: MIT
// The cross test's cases as bytes and the digest of what the digit routines make of them, shared by the native
// writer of the cases and the driver built without a C library for each processor.
#ifndef EFGCVT_TESTS_CROSS_CASE_STREAM_H
#define EFGCVT_TESTS_CROSS_CASE_STREAM_H

#include <cstddef>
#include <cstdint>

#include "cvt_r.h"
#include "paths.h"
#include "value.h"

namespace cross {

// A case is 16 bytes, least significant first on every processor: the double's bits, ndigit, and len
// with the routine in its top bit.
constexpr std::size_t kRecordBytes = 16;
constexpr std::uint32_t kFcvtBit = std::uint32_t{1} << 31;
// Cases per digest line; a differing line is replayed case by case.
constexpr std::size_t kBlockCases = 4096;
// The longest len of any case, and the bytes past len that must stay as they were.
constexpr std::size_t kMaxLen = 2000;
constexpr std::size_t kGuardBytes = 32;
constexpr unsigned char kSentinel = 0x5a;

enum class Routine : unsigned char { ecvt, fcvt };

struct Case {
  std::uint64_t bits;
  std::int32_t ndigit;
  std::uint32_t len;
  Routine routine;
};

inline void put_le(std::uint64_t word, int bytes, unsigned char *out) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(word >> (8 * i));
}

inline std::uint64_t get_le(const unsigned char *in, int bytes) {
  std::uint64_t word = 0;
  for (int i = bytes - 1; i >= 0; --i) word = word << 8 | in[i];
  return word;
}

inline void encode(const Case &c, unsigned char *out) {
  put_le(c.bits, 8, out);
  put_le(static_cast<std::uint32_t>(c.ndigit), 4, out + 8);
  put_le(c.len | (c.routine == Routine::fcvt ? kFcvtBit : 0), 4, out + 12);
}

inline Case decode(const unsigned char *in) {
  const auto word = static_cast<std::uint32_t>(get_le(in + 12, 4));
  return {get_le(in, 8), static_cast<std::int32_t>(static_cast<std::uint32_t>(get_le(in + 8, 4))), word & ~kFcvtBit,
          (word & kFcvtBit) != 0 ? Routine::fcvt : Routine::ecvt};
}

// 64-bit FNV-1a over bytes fed in a fixed order, the same on either byte order.
class Digest {
 public:
  void add(std::uint64_t word, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<unsigned char>(word >> (8 * i)));
  }
  void byte(unsigned char b) {
    hash_ = (hash_ ^ b) * 0x100000001b3ULL;
  }
  [[nodiscard]] std::uint64_t value() const {
    return hash_;
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// What one call gave: the digits are in the buffer, NUL-terminated within len when len > 0.
struct Result {
  int status;
  int decpt;
  int sign;
  bool overran;  // a byte at or past len changed
};

// One call into buf, which holds kMaxLen + kGuardBytes bytes.
inline Result run(const Case &c, char *buf) {
  __builtin_memset(buf + c.len, kSentinel, kGuardBytes);
  double value;
  __builtin_memcpy(&value, &c.bits, sizeof value);
  Result r{0, -12345, -12345, false};
  r.status =
      (c.routine == Routine::ecvt ? efgcvt::ecvt_r : efgcvt::fcvt_r)(value, c.ndigit, &r.decpt, &r.sign, buf, c.len);
  for (std::size_t i = 0; i < kGuardBytes; ++i) {
    if (static_cast<unsigned char>(buf[c.len + i]) != kSentinel) r.overran = true;
  }
  return r;
}

// The digits: the bytes through the NUL, or all len of them where there is none.
inline std::size_t digit_bytes(const Case &c, const char *buf) {
  std::size_t n = 0;
  while (n < c.len && buf[n] != '\0') ++n;
  return n;
}

inline void add_case(Digest &digest, const Case &c, const Result &r, const char *buf) {
  digest.add(c.bits, 8);
  digest.add(static_cast<std::uint32_t>(c.ndigit), 4);
  digest.add(c.len, 4);
  digest.byte(static_cast<unsigned char>(c.routine));
  const std::size_t n = digit_bytes(c, buf);
  for (std::size_t i = 0; i < n; ++i) digest.byte(static_cast<unsigned char>(buf[i]));
  digest.add(n < c.len ? 1 : 0, 1);  // the NUL
  digest.add(static_cast<std::uint32_t>(r.status), 4);
  digest.add(static_cast<std::uint32_t>(r.decpt), 4);
  digest.add(static_cast<std::uint32_t>(r.sign), 4);
  digest.byte(r.overran ? 1 : 0);
}

// The calls by the band of the dispatch they enter, for counting the division routines that 32-bit
// processors call: the short band (scaled path first), the wide one, and the rest.
enum class Band : unsigned char { ecvt_short, ecvt_18, ecvt_wide, ecvt_long, fcvt_short, fcvt_long, rare, count };

inline const char *band_name(Band band) {
  switch (band) {
    case Band::ecvt_short: return "ecvt_1-17";
    case Band::ecvt_18: return "ecvt_18";
    case Band::ecvt_wide: return "ecvt_19-40";
    case Band::ecvt_long: return "ecvt_41+";
    case Band::fcvt_short: return "fcvt_d+ndigit<=17";
    case Band::fcvt_long: return "fcvt_d+ndigit>17";
    default: return "zero/inf/nan/cut/none";
  }
}

inline Band band_of(const Case &c) {
  double value;
  __builtin_memcpy(&value, &c.bits, sizeof value);
  const efgcvt::Value v = efgcvt::decompose(value);
  if (v.kind != efgcvt::Class::finite || c.len == 0) return Band::rare;
  if (c.routine == Routine::fcvt) {
    const long long reach = static_cast<long long>(efgcvt::estimated_log10(v)) + c.ndigit;
    return reach <= efgcvt::kScaledMaxReach ? Band::fcvt_short : Band::fcvt_long;
  }
  if (c.ndigit <= 0 || static_cast<std::uint32_t>(c.ndigit) >= c.len) return Band::rare;
  if (c.ndigit < efgcvt::kScaledMaxDigits) return Band::ecvt_short;
  if (c.ndigit == efgcvt::kScaledMaxDigits) return Band::ecvt_18;
  return c.ndigit <= efgcvt::kWideMaxDigits ? Band::ecvt_wide : Band::ecvt_long;
}

// Text without a C library: numbers into a buffer, for the digest lines and the case-by-case replay.
class Text {
 public:
  Text(char *out, std::size_t size) : out_(out), size_(size) {}

  Text &put(const char *s) {
    while (*s != '\0') put(*s++);
    return *this;
  }
  Text &put(char ch) {
    if (used_ < size_) out_[used_++] = ch;
    return *this;
  }
  Text &put_chars(const char *s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) put(s[i]);
    return *this;
  }
  Text &dec(long long value) {
    auto magnitude = static_cast<unsigned long long>(value);
    if (value < 0) {
      put('-');
      magnitude = 0 - magnitude;
    }
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0) put(digits[--n]);
    return *this;
  }
  Text &hex(std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) put("0123456789abcdef"[(value >> (4 * i)) & 15]);
    return *this;
  }
  [[nodiscard]] std::size_t size() const {
    return used_;
  }

 private:
  char *out_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// One case and its result on a line, for the replay of a block whose digests differ.
inline void describe(Text &text, long long index, const Case &c, const Result &r, const char *buf) {
  text.dec(index).put(c.routine == Routine::ecvt ? " ecvt_r(0x" : " fcvt_r(0x").hex(c.bits, 16).put(", ");
  text.dec(c.ndigit).put(", len ").dec(c.len).put(") = ").dec(r.status).put(" decpt ").dec(r.decpt);
  text.put(" sign ").dec(r.sign).put(" \"").put_chars(buf, digit_bytes(c, buf)).put('"');
  if (r.overran) text.put(" WROTE PAST LEN");
  text.put('\n');
}

// A digest line: the block's number and its hash.
inline void block_line(Text &text, std::size_t block, const Digest &digest) {
  text.put("block ").dec(static_cast<long long>(block)).put(' ').hex(digest.value(), 16).put('\n');
}

}  // namespace cross

#endif  // EFGCVT_TESTS_CROSS_CASE_STREAM_H
