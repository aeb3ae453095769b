// SPDX-License-Identifier: MIT
// The cross test's cases, natively: the differential's seeded ones and the tests' hard sets, each checked against the
// exact reference, written as a stream for the driver with the digest lines that every processor must give.
//
//   efgcvt_cross_cases write CASES DIGESTS   the stream and its digests; fails on any case that differs from the
//                                            reference (the seed comes from EFGCVT_SEED, as the differential's)
//   efgcvt_cross_cases show FIRST < CASES    one line per case, as the driver's show gives it
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "case_stream.h"
#include "exact_reference.h"
#include "near_ties.h"
#include "random_cases.h"

namespace {

using cross::Case;
using cross::Routine;

// Builds one long list of conversion calls from random and hand-picked doubles, runs each through
// the native routines and compares it with a reference, then saves the list and its expected
// hashes. The set functions append to one Cases object in a fixed order, and that order gives each
// case its index, its block and its place in the stream. The write command generates, checks and
// only then writes, while show decodes records from standard input and runs them again. Both lean
// on cross::run, which leaves the digits in a shared buffer that must be read before the next
// call.
constexpr double kMinSubnormal = DBL_TRUE_MIN;

// Cases hold bit patterns rather than doubles, so the sign of -0.0 and the sign and payload of a
// NaN stay part of the case.
std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double value_of(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Parsing the decimal text gives the double for 10^k directly, without the rounding errors that
// repeated multiplication could add up. At k = -324 the power is less than half the smallest
// subnormal, so the result is 0, which powers_of_ten skips.
double power_of_ten(int k) {
  char text[16];
  std::snprintf(text, sizeof text, "1e%d", k);
  return std::strtod(text, nullptr);
}

class Cases {
 public:
  // The wide ndigit lets callers pass computed counts, which are clamped to the 32 bits of a
  // record instead of wrapping. Keep len within cross::kMaxLen: check and write run each case in a
  // buffer of that size plus the guard bytes, and encode needs the top bit of len for the routine.
  void add(double value, Routine routine, long long ndigit, std::size_t len) {
    const auto clamped = static_cast<std::int32_t>(ndigit < INT_MIN ? INT_MIN : ndigit > INT_MAX ? INT_MAX : ndigit);
    cases_.push_back({bits_of(value), clamped, static_cast<std::uint32_t>(len), routine});
  }
  void add_both(double value, long long ecvt_ndigit, long long fcvt_ndigit, std::size_t len) {
    add(value, Routine::ecvt, ecvt_ndigit, len);
    add(value, Routine::fcvt, fcvt_ndigit, len);
  }
  // Ends a named set, for the summary.
  void end_set(const char *name) {
    std::printf("  %-58s %8zu cases\n", name, cases_.size() - marked_);
    marked_ = cases_.size();
  }
  [[nodiscard]] const std::vector<Case> &all() const {
    return cases_;
  }

 private:
  std::vector<Case> cases_;
  // How many cases the sets already ended hold, so that end_set can print the size of the latest
  // set alone.
  std::size_t marked_ = 0;
};

// The differential's million values, drawn in its order: the same seeds give the same cases.
void seeded(Cases &out) {
  constexpr int kShards = 8;
  constexpr int kValuesPerShard = 125000;
  for (int shard = 0; shard < kShards; ++shard) {
    // Each shard has its own generator, seeded with the base seed plus the shard number, so the
    // shards' values follow one another in the list.
    reference::Generator gen(reference::base_seed() + static_cast<std::uint64_t>(shard));
    for (int i = 0; i < kValuesPerShard; ++i) {
      const double value = gen.value();
      for (const Routine routine : {Routine::ecvt, Routine::fcvt}) {
        // The order of draws matters: value, then ndigit and len for ecvt, then ndigit and len for
        // fcvt. Drawing ndigit in a statement of its own keeps it ahead of gen.len(); as two
        // arguments of one call their order would be unspecified. Two routines over 8 * 125000
        // values make 2,000,000 cases.
        const int ndigit = routine == Routine::ecvt ? gen.ecvt_ndigit() : gen.fcvt_ndigit();
        out.add(value, routine, ndigit, gen.len());
      }
    }
  }
  char name[80];
  std::snprintf(name, sizeof name, "seeded, as the differential's (EFGCVT_SEED=%llu)",
                static_cast<unsigned long long>(reference::base_seed()));
  out.end_set(name);
}

void near_tie_fixtures(Cases &out) {
  const auto routine_of = [](near_ties::Routine r) {
    return r == near_ties::Routine::ecvt ? Routine::ecvt : Routine::fcvt;
  };
  for (const near_ties::NearTie &t : near_ties::kNearTies) {
    for (const double v : {value_of(t.bits), -value_of(t.bits)}) out.add(v, routine_of(t.routine), t.ndigit, 323);
  }
  for (const near_ties::Tie &t : near_ties::kTies) {
    for (const double v : {value_of(t.bits), -value_of(t.bits)}) out.add(v, routine_of(t.routine), t.ndigit, 323);
  }
  out.end_set("near-tie fixtures of the scaled paths, either sign");
}

// Exact ties and the doubles either side, at every digit count a double has: j / 2^e ends in a 5 after e
// places, so one digit fewer, or e - 1 places, is a tie; and the whole numbers 5j * 10^(z-1).
void ties_and_neighbours(Cases &out) {
  // Every j is odd, so j / 2^e cannot be reduced and has exactly e decimal places. For j = 3 and e
  // = 3 the value is 0.375: three digits, so ecvt at 2 digits and fcvt at 2 places both fall
  // halfway between 0.37 and 0.38.
  for (const double j : {1.0, 3.0, 7.0, 999.0, 12345.0, 123457.0, 9007199254740991.0}) {
    for (int e = 1; e <= 1074 + 52; ++e) {
      const double tie = std::ldexp(j, -e);
      if (tie == 0 || std::ldexp(tie, e) != j) continue;  // not exact: below the subnormals' reach
      const auto length = static_cast<long long>(reference::expand(tie).digits.size());
      for (const double v : {std::nextafter(tie, 0.0), tie, std::nextafter(tie, 1.0)}) {
        // The longer buffer has room for the whole expansion of even the smallest values, while
        // 323 cuts the long ones short.
        for (const std::size_t len : {std::size_t{323}, std::size_t{1500}}) out.add_both(v, length - 1, e - 1, len);
      }
    }
  }
  for (int z = 1; z <= 22; ++z) {
    std::uint64_t five = 1;
    // Five to the 22nd is about 2.4e15, still below 2^53, so the power is exact and at least j = 1
    // and j = 3 remain for every z.
    for (int i = 0; i < z; ++i) five *= 5;
    const std::uint64_t widest = ((std::uint64_t{1} << 53) / five - 1) | 1;  // the largest odd j with j 5^z < 2^53
    for (const std::uint64_t j : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{11}, std::uint64_t{1001}, widest}) {
      if (j > widest) continue;
      // The product j * 5^z stays below 2^53 and converts exactly, and ldexp then only moves the
      // exponent. With z = 3 and j = 3 it is 375 * 4 = 1500, whose digits are 15: one digit for
      // ecvt, or ndigit -3 for fcvt, lies halfway between 1000 and 2000.
      const double tie = std::ldexp(static_cast<double>(j * five), z - 1);
      const auto length = static_cast<long long>(std::to_string(5 * j).size());
      for (const double v : {std::nextafter(tie, 0.0), tie, std::nextafter(tie, HUGE_VAL)}) {
        out.add_both(v, length - 1, -z, 323);
      }
    }
  }
  out.end_set("exact ties and their neighbours, every digit count and place");
}

// Both ends of the power tables, each path's digit limits, and the integer path's exponent range.
void table_ends_and_limits(Cases &out) {
  // The fcvt counts follow from where a value's first digit stands. The smallest subnormal, about
  // 4.9e-324, starts at the 324th decimal place, so 341 places reach 18 of its digits, 342 reach
  // 19, and 322 stop before the first. DBL_MAX has 309 digits before the radix point, so ndigit
  // -308 reaches just its leading digit and -309 none.
  const struct {
    double value;
    Routine routine;
    int ndigit;
  } calls[] = {
      {DBL_MAX, Routine::ecvt, 1},
      {DBL_MAX, Routine::fcvt, -309},
      {DBL_MAX, Routine::fcvt, -308},
      {kMinSubnormal, Routine::ecvt, 18},
      {kMinSubnormal, Routine::fcvt, 341},
      {kMinSubnormal, Routine::fcvt, 342},
      {kMinSubnormal, Routine::fcvt, 322},
      {1.2e17, Routine::fcvt, 1},
      {0x1.fffffffffffffp56, Routine::fcvt, 1},
      {1e18, Routine::fcvt, 1},
      {DBL_MAX, Routine::fcvt, 0},
      {DBL_MIN, Routine::ecvt, 18},
      {DBL_MAX, Routine::ecvt, 18},
      {1e23, Routine::ecvt, 18},
      {1e153, Routine::ecvt, 18},
      {123456789012345678.0, Routine::fcvt, 0},
      {0.05, Routine::fcvt, 0},
      {0.5000000000000001, Routine::fcvt, 0},
  };
  for (const auto &c : calls) {
    for (const double v : {c.value, -c.value}) out.add(v, c.routine, c.ndigit, 323);
  }
  for (const double v : {DBL_MAX, DBL_MIN, kMinSubnormal, 1e23, 0x1p-61, 0x1p12, 0.1, 5e-300, 7e300}) {
    // The counts come in runs of neighbours such as 17 to 20 and 38 to 41, so that a limit is
    // tried from both sides. fcvt gets one less than ecvt.
    for (const int n : {17, 18, 19, 20,  25,  38,  39,  40,  41,  50,  51,  52,  53, 80,
                        81, 91, 92, 110, 111, 129, 130, 148, 149, 167, 168, 187, 188}) {
      out.add_both(v, n, n - 1, 323);
    }
  }
  // All 53 mantissa bits set. Scaled by 2^11 it lies just under 2^64, and by 2^12 just under 2^65,
  // so the list below has values on both sides of what a 64-bit word holds.
  const double largest_mantissa = std::ldexp(1.0, 53) - 1;
  for (const double v :
       {std::ldexp(1.0, -8), std::nextafter(std::ldexp(1.0, -8), 0.0), std::ldexp(largest_mantissa, -60),
        std::ldexp(largest_mantissa, 11), std::ldexp(1.0, 64), std::ldexp(largest_mantissa, 12), 9007199254740991.0,
        0.99999999999999989, 999.99999999999989, 0.046875}) {
    for (const int n : {1, 2, 3, 6, 17, 18, 19, 25, 40, 41, 60, 100, 322}) {
      // An ndigit of 322 is the largest that leaves room for the NUL in 323 bytes. With len 8 the
      // counts from 17 up do not fit, and band_of files those ecvt calls under rare.
      for (const std::size_t len : {std::size_t{323}, std::size_t{8}}) out.add_both(v, n, n, len);
    }
  }
  out.end_set("table ends, each path's digit limits, the integer range's edges");
}

// Every buffer length from 0 to 12, and the fronts' 323, for values of every kind.
void every_length(Cases &out) {
  const double values[] = {0.1,
                           123.456,
                           9.995,
                           1e308,
                           DBL_MAX,
                           kMinSubnormal,
                           std::nextafter(DBL_MIN, 0.0),
                           DBL_MIN,
                           0.0,
                           -0.0,
                           HUGE_VAL,
                           -HUGE_VAL,
                           std::nan(""),
                           -std::nan(""),
                           0.5,
                           1e23,
                           9007199254740991.0,
                           std::nextafter(1.0, 0.0),
                           -2.5};
  // INT_MIN and INT_MAX are here for arithmetic on ndigit that could overflow. With 19 values, 19
  // counts, 14 lengths and two routines the set has 10,108 cases.
  const int ndigits[] = {INT_MIN, -400, -5, -1, 0, 1, 2, 3, 8, 9, 16, 17, 18, 19, 40, 41, 400, 1100, INT_MAX};
  for (const double v : values) {
    for (const int n : ndigits) {
      for (std::size_t len = 0; len <= 12; ++len) out.add_both(v, n, n, len);
      out.add_both(v, n, n, 323);
    }
  }
  out.end_set("every length 0 to 12 and 323, values of every kind");
}

// The hardest values at every ndigit from -1100 to 1100, with room for all and with the fronts' 323.
void every_ndigit(Cases &out) {
  // The ldexp value has all its mantissa bits set at the lowest exponent, which gives 767
  // significant digits, the most a double can have.
  for (const double v : {kMinSubnormal, DBL_MIN, DBL_MAX, 0.1, std::ldexp(9007199254740991.0, -1074), 1e23,
                         std::nextafter(DBL_MIN, 0.0), std::nextafter(1.0, 0.0), 0x1p-61, 0x1p12, 123456.789, -9.5}) {
    for (int n = -1100; n <= 1100; ++n) {
      for (const std::size_t len : {std::size_t{323}, std::size_t{1500}}) out.add_both(v, n, n, len);
    }
  }
  out.end_set("ndigit -1100 to 1100 of the hardest values, len 323 and 1500");
}

// Rounding that carries into a new digit: the doubles just below powers of ten, and values of nines.
void carries(Cases &out) {
  for (int k = -25; k <= 25; ++k) {
    const double below = std::nextafter(power_of_ten(k), 0.0);
    for (int n = 1; n <= 20; ++n) out.add(below, Routine::ecvt, n, 323);
    // The places move with k so that rounding happens around the leading digit. For k = 3 the
    // value is just under 1000 and p runs from -5 to 17; at p = -3 it rounds to a multiple of
    // 1000, and so up to 1000 itself.
    for (int p = -k - 2; p <= -k + 20; ++p) out.add(below, Routine::fcvt, p, 323);
  }
  for (const double v : {0.99999999999999989, 999.99999999999989, 9.995, 0.95, 9.5, 99.5, 0.5, 1.5, 2.5,
                         999999999999999.9, 9999999999999998.0, DBL_MAX, 1e153, std::nextafter(DBL_MIN, 0.0)}) {
    for (int n = 1; n <= 20; ++n) out.add(v, Routine::ecvt, n, 323);
    for (int p = -20; p <= 20; ++p) out.add(v, Routine::fcvt, p, 323);
  }
  out.end_set("carries into a new digit");
}

// The radix position either side of every power of ten that a double reaches.
void powers_of_ten(Cases &out) {
  for (int k = -324; k <= 308; ++k) {
    const double p = power_of_ten(k);
    if (p == 0) continue;
    for (const double v : {std::nextafter(p, 0.0), p, std::nextafter(p, HUGE_VAL)}) {
      for (const int n : {1, 2, 17, 18, 19, 40}) out.add(v, Routine::ecvt, n, 323);
      // Here p_off is the number of digits fcvt keeps of a value that starts at the 10^k place.
      // For 100, k is 2 and p_off 17 gives 14 places: 3 digits before the point and 14 after.
      // Offsets 0 and -1 round at places above the leading digit.
      for (const int p_off : {-1, 0, 1, 16, 17, 18}) out.add(v, Routine::fcvt, -k + p_off - 1, 323);
    }
  }
  out.end_set("either side of every power of ten");
}

// Every binary exponent of the subnormals and the first normals, the largest below each and the midpoints.
void subnormals(Cases &out) {
  for (int e = -1074; e <= -1020; ++e) {
    const double v = std::ldexp(1.0, e);
    // At e = -1074 the neighbour below is zero, and v * 1.5 is not representable and rounds to
    // 2^-1073.
    for (const double x : {v, std::nextafter(v, 0.0), v * 1.5}) {
      // Asking for 767 digits takes exactly all of the longest expansion, which the double just
      // below 2^-1021 has; 800 goes beyond the last digit of every value here.
      for (const int n : {1, 17, 18, 19, 40, 767, 800}) out.add(x, Routine::ecvt, n, 1500);
      // 2^-1074 has exactly 1074 decimal places and ends in a 5, so 1073 places is a tie, 1074 is
      // exact and 1100 goes past the end.
      for (const int p : {323, 330, 340, 1073, 1074, 1100}) out.add(x, Routine::fcvt, p, 1500);
    }
  }
  out.end_set("subnormals at every binary exponent");
}

// The native result of every case against the reference.
bool check(const std::vector<Case> &cases) {
  static char buf[cross::kMaxLen + cross::kGuardBytes];
  int failures = 0;
  // Ten failures end the loop, so a broken routine does not print millions of cases.
  for (std::size_t i = 0; i < cases.size() && failures < 10; ++i) {
    const Case &c = cases[i];
    const cross::Result got = cross::run(c, buf);
    const double value = value_of(c.bits);
    const reference::Result want =
        (c.routine == Routine::ecvt ? reference::ecvt_r : reference::fcvt_r)(value, c.ndigit, c.len);
    // With len 0 the buffer starts with guard bytes and holds no string, so only decpt, sign,
    // status and the guard are compared.
    const bool same = (c.len == 0 || want.digits == buf) && got.decpt == want.decpt && got.sign == want.sign &&
                      got.status == want.status && !got.overran;
    if (same) continue;
    ++failures;
    std::printf(
        "case %zu: %s(%a [bits 0x%016llx], %d, len %u)\n  got  \"%s\" decpt %d sign %d status %d%s\n"
        "  want \"%s\" decpt %d sign %d status %d\n",
        i, c.routine == Routine::ecvt ? "ecvt_r" : "fcvt_r", value, static_cast<unsigned long long>(c.bits), c.ndigit,
        c.len, c.len == 0 ? "" : std::string(buf, cross::digit_bytes(c, buf)).c_str(), got.decpt, got.sign, got.status,
        got.overran ? " WROTE PAST LEN" : "", want.digits.c_str(), want.decpt, want.sign, want.status);
  }
  if (failures != 0) {
    std::printf("the native results differ from the reference; replay with EFGCVT_SEED=%llu\n",
                static_cast<unsigned long long>(reference::base_seed()));
  }
  return failures == 0;
}

int write(const char *cases_path, const char *digests_path) {
  const auto start = std::chrono::steady_clock::now();
  Cases cases;
  std::printf("cases:\n");
  seeded(cases);
  near_tie_fixtures(cases);
  ties_and_neighbours(cases);
  table_ends_and_limits(cases);
  every_length(cases);
  every_ndigit(cases);
  carries(cases);
  powers_of_ten(cases);
  subnormals(cases);
  const std::vector<Case> &all = cases.all();
  // The check comes before either file is opened, so a mismatch leaves files from an earlier run
  // as they were.
  if (!check(all)) return 1;

  std::FILE *stream = std::fopen(cases_path, "wb");
  std::FILE *digests = std::fopen(digests_path, "w");
  if (stream == nullptr || digests == nullptr) {
    std::perror("efgcvt_cross_cases");
    return 2;
  }
  static char buf[cross::kMaxLen + cross::kGuardBytes];
  cross::Digest digest;
  // A block line needs at most 44 characters: 6 for the word and space, 20 for the number, a
  // space, 16 hex digits and the newline. Text drops whatever does not fit, so a longer format
  // needs a larger array.
  char line[64];
  for (std::size_t i = 0; i < all.size(); ++i) {
    unsigned char record[cross::kRecordBytes];
    cross::encode(all[i], record);
    std::fwrite(record, sizeof record, 1, stream);
    // The run is an argument, so it has filled buf before add_case starts to read the digits from
    // it.
    cross::add_case(digest, all[i], cross::run(all[i], buf), buf);
    // The last block may be short. With 10,000 cases, blocks 0 and 1 close at i = 4095 and 8191,
    // and block 2 closes at i = 9999 with 1808 cases. The driver must cut its blocks at the same
    // places for the lines to match.
    if ((i + 1) % cross::kBlockCases == 0 || i + 1 == all.size()) {
      cross::Text text(line, sizeof line);
      cross::block_line(text, i / cross::kBlockCases, digest);
      std::fwrite(line, 1, text.size(), digests);
      // Each block's hash starts afresh, so a difference in one block does not spread to later
      // lines.
      digest = cross::Digest();
    }
  }
  // The driver prints the same line after its blocks, so the wording here and there must stay
  // alike.
  std::fprintf(digests, "cases %zu\n", all.size());
  const bool written = std::fclose(stream) == 0 && std::fclose(digests) == 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu cases, each as the exact reference gives it natively (%.1f s)\n", all.size(), seconds);
  return written ? 0 : 2;
}

// The number given only labels the lines; nothing is skipped, so standard input must already start
// at that case. Block 2 starts at case 8192, which is byte 131072 of the stream at 16 bytes a
// record.
int show(long long first) {
  static char buf[cross::kMaxLen + cross::kGuardBytes];
  static char line[4096];
  unsigned char record[cross::kRecordBytes];
  for (long long i = first; std::fread(record, sizeof record, 1, stdin) == 1; ++i) {
    const Case c = cross::decode(record);
    // The length comes from the input, and run writes guard bytes at buf + len, so it must be
    // bounded before the call.
    if (c.len > cross::kMaxLen) return 2;
    cross::Text text(line, sizeof line);
    cross::describe(text, i, c, cross::run(c, buf), buf);
    std::fwrite(line, 1, text.size(), stdout);
  }
  return 0;
}

}  // namespace

// The exit status is 0 on success, 1 when a native result differs from the reference, and 2 for
// wrong usage, a file that cannot be opened or closed, or a record whose len is too large.
int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return write(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "show") == 0) return show(std::strtoll(argv[2], nullptr, 10));
  std::fprintf(stderr, "usage: %s write CASES DIGESTS | show FIRST < CASES\n", argv[0]);
  return 2;
}
