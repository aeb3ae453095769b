// SPDX-License-Identifier: MIT
// The cross test's program, built with no C library for each processor: the digit routines over the cases on
// standard input, a digest line per block of them on standard output, or every case, to replay a block.
//
//   efgcvt_cross_driver < cases              digest lines, the case count, and per band of the dispatch (and,
//                                            in the engine's counted build, per path) the calls of the
//                                            compiler's 64-bit division routines
//   efgcvt_cross_driver show FIRST < cases   one line per case, numbered from FIRST
#include <cstddef>
#include <cstdint>

#include "case_stream.h"

// The program's entry: the stack pointer, where argc and argv lie, goes to cross_main.
#if defined(__x86_64__)
asm(".text\n.globl _start\n.type _start,@function\n_start:\n"
    "  xor %ebp, %ebp\n  mov %rsp, %rdi\n  and $-16, %rsp\n  call cross_main\n  hlt\n");
#elif defined(__i386__)
asm(".text\n.globl _start\n.type _start,@function\n_start:\n"
    "  xor %ebp, %ebp\n  mov %esp, %eax\n  and $-16, %esp\n  sub $12, %esp\n  push %eax\n  call cross_main\n  hlt\n");
#elif defined(__aarch64__)
asm(".text\n.globl _start\n.type _start,%function\n_start:\n"
    "  mov x29, xzr\n  mov x30, xzr\n  mov x0, sp\n  bl cross_main\n  brk #0\n");
#elif defined(__riscv) && __riscv_xlen == 64
asm(".text\n.globl _start\n.type _start,@function\n_start:\n"
    "  mv a0, sp\n  andi sp, sp, -16\n  call cross_main\n  ebreak\n");
#elif defined(__s390x__)
asm(".text\n.globl _start\n.type _start,@function\n_start:\n"
    "  lgr %r2, %r15\n  aghi %r15, -160\n  lghi %r0, 0\n  stg %r0, 0(%r15)\n  brasl %r14, cross_main\n  j .\n");
#elif defined(__powerpc__) && !defined(__powerpc64__)
asm(".text\n.globl _start\n.type _start,@function\n_start:\n"
    "  mr 3, 1\n  clrrwi 1, 1, 4\n  li 0, 0\n  stwu 0, -16(1)\n  bl cross_main\n  trap\n");
#else
#error "no entry and system calls for this processor"
#endif

namespace {

// Linux's system calls read, write and exit_group, by each processor's numbers and registers.
enum class Call { read, write, exit };

long system_call(Call call, long a, long b, long c) {
#if defined(__x86_64__)
  const long number = call == Call::read ? 0 : call == Call::write ? 1 : 231;
  long result;
  asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return result;
#elif defined(__i386__)
  const long number = call == Call::read ? 3 : call == Call::write ? 4 : 252;
  long result;
  asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b), "d"(c) : "memory");
  return result;
#elif defined(__aarch64__) || defined(__riscv)
  const long number = call == Call::read ? 63 : call == Call::write ? 64 : 94;
#if defined(__aarch64__)
  register long nr asm("x8") = number;
  register long r0 asm("x0") = a;
  register long r1 asm("x1") = b;
  register long r2 asm("x2") = c;
  asm volatile("svc 0" : "+r"(r0) : "r"(nr), "r"(r1), "r"(r2) : "memory");
#else
  register long nr asm("a7") = number;
  register long r0 asm("a0") = a;
  register long r1 asm("a1") = b;
  register long r2 asm("a2") = c;
  asm volatile("ecall" : "+r"(r0) : "r"(nr), "r"(r1), "r"(r2) : "memory");
#endif
  return r0;
#elif defined(__s390x__)
  register long nr asm("r1") = call == Call::read ? 3 : call == Call::write ? 4 : 248;
  register long r2 asm("r2") = a;
  register long r3 asm("r3") = b;
  register long r4 asm("r4") = c;
  asm volatile("svc 0" : "+r"(r2) : "r"(nr), "r"(r3), "r"(r4) : "memory");
  return r2;
#else
  register long nr asm("r0") = call == Call::read ? 3 : call == Call::write ? 4 : 234;
  register long r3 asm("r3") = a;
  register long r4 asm("r4") = b;
  register long r5 asm("r5") = c;
  long failed;
  // A failure sets the summary-overflow bit and leaves the error number positive in r3.
  asm volatile("sc\n mfcr %4\n"
               : "+r"(nr), "+r"(r3), "+r"(r4), "+r"(r5), "=r"(failed)
               :
               : "r6", "r7", "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "memory");
  return (failed & 0x10000000) != 0 ? -r3 : r3;
#endif
}

[[noreturn]] void exit_with(int code) {
  system_call(Call::exit, code, 0, 0);
  __builtin_trap();
}

// The standard output, in large writes.
char output[1 << 16];
std::size_t output_used = 0;

void flush() {
  std::size_t done = 0;
  while (done < output_used) {
    const long n =
        system_call(Call::write, 1, reinterpret_cast<long>(output + done), static_cast<long>(output_used - done));
    if (n <= 0) exit_with(3);
    done += static_cast<std::size_t>(n);
  }
  output_used = 0;
}

// A line of at most 4 KiB (a case's digits are at most 2000).
template <class Write>
void line(Write write) {
  if (sizeof output - output_used < 4096) flush();
  cross::Text text(output + output_used, 4096);
  write(text);
  output_used += text.size();
}

bool same(const char *a, const char *b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

long long number(const char *text) {
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value;
}

struct DivisionCount {
  std::uint64_t conversions;
  std::uint64_t calls;
  std::uint64_t with_calls;
  std::uint64_t most;
};

unsigned char input[1 << 16];
char buf[cross::kMaxLen + cross::kGuardBytes];
DivisionCount bands[static_cast<int>(cross::Band::count)];

// Calls of the compiler's 64-bit division routines, which 32-bit processors need (below).
std::uint64_t division_calls = 0;

void tally(DivisionCount &count, std::uint64_t calls) {
  ++count.conversions;
  count.calls += calls;
  count.with_calls += calls != 0 ? 1 : 0;
  if (calls > count.most) count.most = calls;
}

#if defined(EFGCVT_COUNT_PATHS)
// In the engine's counted build, the same per path that answered (and per hand-on of the scaled paths).
constexpr int kPaths = static_cast<int>(efgcvt::Path::count);
DivisionCount paths[kPaths];
unsigned long long counted_before[kPaths];

const char *path_name(int path) {
  switch (static_cast<efgcvt::Path>(path)) {
    case efgcvt::Path::special: return "special";
    case efgcvt::Path::one_word: return "one-word";
    case efgcvt::Path::scaled: return "scaled";
    case efgcvt::Path::head: return "head";
    case efgcvt::Path::wide: return "wide";
    case efgcvt::Path::widest: return "widest";
    case efgcvt::Path::undecided: return "undecided";
    case efgcvt::Path::integer: return "integer";
    default: return "exact";
  }
}
#endif

void count_line(cross::Text &text, const char *kind, const char *name, const DivisionCount &count) {
  text.put(kind).put(' ').put(name);
  text.put(" conversions ").dec(static_cast<long long>(count.conversions));
  text.put(" calls ").dec(static_cast<long long>(count.calls));
  text.put(" with_calls ").dec(static_cast<long long>(count.with_calls));
  text.put(" most ").dec(static_cast<long long>(count.most)).put('\n');
}

#if __SIZEOF_POINTER__ == 4
std::uint64_t divide(std::uint64_t n, std::uint64_t d, std::uint64_t *remainder) {
  if (d == 0) __builtin_trap();
  std::uint64_t quotient = 0;
  std::uint64_t rest = 0;
  if ((n >> 32) == 0 && (d >> 32) == 0) {
    quotient = static_cast<std::uint32_t>(n) / static_cast<std::uint32_t>(d);
    rest = static_cast<std::uint32_t>(n) % static_cast<std::uint32_t>(d);
  } else if ((d >> 63) != 0) {
    quotient = n >= d ? 1 : 0;
    rest = n - (quotient != 0 ? d : 0);
  } else {
    for (int bit = 63; bit >= 0; --bit) {  // rest < d < 2^63 before each shift: no overflow
      rest = rest << 1 | ((n >> bit) & 1);
      if (rest >= d) {
        rest -= d;
        quotient |= std::uint64_t{1} << bit;
      }
    }
  }
  if (remainder != nullptr) *remainder = rest;
  return quotient;
}
#endif

// One pass over the cases: each through the routines, into the digests or the case-by-case lines.
class Pass {
 public:
  Pass(bool show, long long first) : show_(show), first_(first) {}

  void take(const cross::Case &c) {
    if (c.len > cross::kMaxLen) exit_with(2);
#if defined(EFGCVT_COUNT_PATHS)
    __builtin_memcpy(counted_before, efgcvt::path_counts, sizeof counted_before);
#endif
    const std::uint64_t before = division_calls;
    const cross::Result r = cross::run(c, buf);
    const std::uint64_t calls = division_calls - before;
    tally(bands[static_cast<int>(cross::band_of(c))], calls);
#if defined(EFGCVT_COUNT_PATHS)
    for (int path = 0; path < kPaths; ++path) {
      if (efgcvt::path_counts[path] != counted_before[path]) tally(paths[path], calls);
    }
#endif
    if (show_) {
      line([&](cross::Text &text) { cross::describe(text, first_ + count_, c, r, buf); });
    } else {
      cross::add_case(digest_, c, r, buf);
      if (++in_block_ == cross::kBlockCases) end_block();
    }
    ++count_;
  }

  void end() {
    if (show_) return;
    if (in_block_ != 0) end_block();
    line([&](cross::Text &text) { text.put("cases ").dec(count_).put('\n'); });
    for (int i = 0; i < static_cast<int>(cross::Band::count); ++i) {
      if (bands[i].conversions == 0) continue;
      line([&](cross::Text &text) {
        count_line(text, "band", cross::band_name(static_cast<cross::Band>(i)), bands[i]);
      });
    }
#if defined(EFGCVT_COUNT_PATHS)
    for (int path = 0; path < kPaths; ++path) {
      line([&](cross::Text &text) { count_line(text, "path", path_name(path), paths[path]); });
    }
#endif
  }

 private:
  void end_block() {
    line([&](cross::Text &text) { cross::block_line(text, block_, digest_); });
    digest_ = cross::Digest();
    in_block_ = 0;
    ++block_;
  }

  bool show_;
  long long first_;
  cross::Digest digest_;
  std::size_t in_block_ = 0;
  std::size_t block_ = 0;
  long long count_ = 0;
};

}  // namespace

// What the compiler and the engine call by name.
extern "C" {

void *memcpy(void *to, const void *from, std::size_t n) {
  auto *out = static_cast<unsigned char *>(to);
  const auto *in = static_cast<const unsigned char *>(from);
  for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  return to;
}

void *memmove(void *to, const void *from, std::size_t n) {
  auto *out = static_cast<unsigned char *>(to);
  const auto *in = static_cast<const unsigned char *>(from);
  if (out < in) {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  } else {
    for (std::size_t i = n; i > 0; --i) out[i - 1] = in[i - 1];
  }
  return to;
}

void *memset(void *to, int byte, std::size_t n) {
  auto *out = static_cast<unsigned char *>(to);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(byte);
  return to;
}

std::size_t strlen(const char *text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

#if __SIZEOF_POINTER__ == 4
// The 64-bit division routines of 32-bit processors, counted. The engine needing one that is not
// here fails the link, so that a new one cannot go uncounted.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
unsigned long long __udivdi3(unsigned long long n, unsigned long long d) {
  ++division_calls;
  return divide(n, d, nullptr);
}

unsigned long long __umoddi3(unsigned long long n, unsigned long long d) {
  ++division_calls;
  std::uint64_t rest;
  divide(n, d, &rest);
  return rest;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#endif

[[noreturn]] void cross_main(long *stack) {
  const long argc = stack[0];
  char **argv = reinterpret_cast<char **>(stack + 1);
  Pass pass(argc >= 2 && same(argv[1], "show"), argc >= 3 ? number(argv[2]) : 0);
  std::size_t held = 0;
  for (;;) {
    const long n =
        system_call(Call::read, 0, reinterpret_cast<long>(input + held), static_cast<long>(sizeof input - held));
    if (n < 0) exit_with(3);
    if (n == 0) break;
    held += static_cast<std::size_t>(n);
    std::size_t at = 0;
    for (; held - at >= cross::kRecordBytes; at += cross::kRecordBytes) pass.take(cross::decode(input + at));
    memmove(input, input + at, held - at);
    held -= at;
  }
  if (held != 0) exit_with(2);  // a stream cut inside a case
  pass.end();
  flush();
  exit_with(0);
}

}  // extern "C"
