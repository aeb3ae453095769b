// SPDX-License-Identifier: MIT
// What the fuzz targets share: reading their input and failing loudly.
#ifndef EFGCVT_FUZZ_CHECK_H
#define EFGCVT_FUZZ_CHECK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Fails the run, saying what failed for which input; the fuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                                                      \
  do {                                                                                                   \
    if (!(condition)) {                                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n  for %s\n", __FILE__, __LINE__, #condition, what); \
      std::abort();                                                                                      \
    }                                                                                                    \
  } while (0)

// Takes the input a few bytes at a time; what runs out reads as zeros.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

  template <typename T>
  T take() {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    const std::size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
    if (n > 0) std::memcpy(bytes, data_, n);
    data_ += n;
    size_ -= n;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

 private:
  const std::uint8_t *data_;
  std::size_t size_;
};

#endif  // EFGCVT_FUZZ_CHECK_H
