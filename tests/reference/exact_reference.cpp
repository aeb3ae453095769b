// SPDX-License-Identifier: MIT
// Rounds the exact decimal expansion that snprintf prints, digit by digit, half to even.
#include "exact_reference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace reference {
namespace {

using Decimal = Expansion;

Decimal exact(double a) {
  if (a == 0) return {};
  // 767 significant digits are enough for every double, so this prints the exact value.
  char text[800];
  std::snprintf(text, sizeof text, "%.767e", a);
  std::string s(text);
  const std::size_t e = s.find('e');
  Decimal d;
  d.digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  d.decpt = std::strtol(s.c_str() + e + 1, nullptr, 10) + 1;
  return d;
}

// The value rounded half to even to `keep` significant digits; keep may be zero or
// negative, where the value rounds to zero or, for keep == 0, up to 10^decpt.
Decimal round_to(const Decimal &x, long long keep) {
  if (x.digits.empty() || keep >= static_cast<long long>(x.digits.size())) return x;
  if (keep < 0) return {};
  const auto k = static_cast<std::size_t>(keep);
  const char next = x.digits[k];
  const bool more = x.digits.size() > k + 1;  // the last digit is nonzero
  const bool odd = k > 0 && (x.digits[k - 1] - '0') % 2 == 1;
  const bool up = next > '5' || (next == '5' && (more || odd));
  Decimal r{x.digits.substr(0, k), x.decpt};
  if (up) {
    std::size_t i = r.digits.size();
    while (i > 0 && r.digits[i - 1] == '9') r.digits[--i] = '0';
    if (i == 0) {
      r.digits.insert(r.digits.begin(), '1');
      ++r.decpt;
    } else {
      ++r.digits[i - 1];
    }
  }
  r.digits.erase(r.digits.find_last_not_of('0') + 1);
  if (r.digits.empty()) return {};
  return r;
}

std::string padded(std::string digits, std::size_t size) {
  digits.resize(size, '0');
  return digits;
}

bool special(double value, std::size_t len, Result &out) {
  out.sign = std::signbit(value) ? 1 : 0;
  if (len == 0) {
    out.digits.clear();
    out.decpt = 0;
    out.status = -1;
    return true;
  }
  if (std::isfinite(value)) return false;
  const std::string text = std::isnan(value) ? "nan" : "inf";
  out.digits = text.substr(0, len - 1);
  out.decpt = 0;
  out.status = out.digits.size() == 3 ? 0 : -1;
  return true;
}

}  // namespace

Expansion expand(double value) {
  return std::isfinite(value) ? exact(std::fabs(value)) : Expansion{};
}

Result ecvt_r(double value, int ndigit, std::size_t len) {
  return ecvt_r_from(expand(value), value, ndigit, len);
}

Result fcvt_r(double value, int ndigit, std::size_t len) {
  return fcvt_r_from(expand(value), value, ndigit, len);
}

Result ecvt_r_from(const Expansion &x, double value, int ndigit, std::size_t len) {
  Result out{};
  if (special(value, len, out)) return out;
  const std::size_t room = len - 1;
  const std::size_t wanted = ndigit > 0 ? static_cast<std::size_t>(ndigit) : 0;
  const std::size_t n = wanted < room ? wanted : room;
  out.status = wanted > room ? -1 : 0;
  if (x.digits.empty()) {
    out.digits.assign(n, '0');
    out.decpt = 1;
    return out;
  }
  const Decimal r = n == 0 ? x : round_to(x, static_cast<long long>(n));
  out.digits = padded(n == 0 ? std::string() : r.digits, n);
  out.decpt = static_cast<int>(r.decpt);
  return out;
}

Result fcvt_r_from(const Expansion &x, double value, int ndigit, std::size_t len) {
  Result out{};
  if (special(value, len, out)) return out;
  const long long places = ndigit > 0 ? ndigit : 0;
  const Decimal r = round_to(x, x.decpt + ndigit);
  const long long decpt = r.digits.empty() ? 1 : r.decpt;
  const long long size = (r.digits.empty() ? 1 : decpt) + places;
  if (size > static_cast<long long>(len - 1)) {
    // Rounded instead at the finest place whose result fits: zero stays zero at every
    // coarser place, so that is room zeros; anything else takes room significant digits.
    if (r.digits.empty() && len > 1) return {std::string(len - 1, '0'), 1, out.sign, -1};
    Result fallback = ecvt_r_from(x, value, static_cast<int>(len - 1), len);
    fallback.status = -1;
    return fallback;
  }
  out.digits = padded(r.digits, static_cast<std::size_t>(size));
  out.decpt = static_cast<int>(decpt);
  out.status = 0;
  return out;
}

}  // namespace reference
