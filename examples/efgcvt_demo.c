/* SPDX-License-Identifier: MIT */
/* Prints what ecvt, fcvt and gcvt return for values and digit counts given in pairs. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "efgcvt.h"

/* Enough for gcvt's text at any precision this demo accepts (see efgcvt.h). */
#define MAX_GCVT_DIGITS 400
/* The 16 bytes beyond the digits hold the sign, point, exponent and terminating null. */
#define GCVT_BUFFER_SIZE (MAX_GCVT_DIGITS + 16)

static int parse_int(const char *text, int *out) {
  char *end;
  long n;
  /* strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
     good number. */
  errno = 0;
  n = strtol(text, &end, 10);
  /* Rejects empty text, trailing characters and values that fit long but not int; *out is then
     left unwritten. */
  if (errno != 0 || end == text || *end != '\0' || n < INT_MIN || n > INT_MAX) return 0;
  *out = (int)n;
  return 1;
}

static void show(const char *value_text, double value, int ndigit) {
  char text[GCVT_BUFFER_SIZE];
  int decpt;
  int sign;
  const char *digits;

  printf("%s with ndigit %d\n", value_text, ndigit);
  /* ecvt and fcvt may return the same static storage, so each result is printed before the next
     call. */
  digits = ecvt(value, ndigit, &decpt, &sign);
  printf("  ecvt  \"%s\"  decpt %d  sign %d\n", digits, decpt, sign);
  digits = fcvt(value, ndigit, &decpt, &sign);
  printf("  fcvt  \"%s\"  decpt %d  sign %d\n", digits, decpt, sign);
  if (ndigit <= MAX_GCVT_DIGITS)
    printf("  gcvt  \"%s\"\n", gcvt(value, ndigit, text));
  else
    printf("  gcvt  (not shown: this demo's buffer holds %d digits)\n", MAX_GCVT_DIGITS);
}

static void usage(FILE *out, const char *program) {
  fprintf(out,
          "usage: %s [VALUE NDIGIT]...\n"
          "Prints ecvt, fcvt and gcvt of each VALUE with NDIGIT digits; with no arguments, of a default set.\n"
          "  e.g. %s 123.456 2 0.1 25\n",
          program, program);
}

int main(int argc, char **argv) {
  static const char *const defaults[] = {
      "123.456", "2",     "123.456", "-1",       "0.1", "25",  "9.995", "1",   "-0.0",
      "3",       "1e308", "13",      "0.000123", "5",   "inf", "4",     "nan", "4",
  };
  const char *const *args = (const char *const *)argv + 1;
  int count = argc - 1;
  int i;

  /* Tested before the parity check, which would treat a lone --help as a usage error. */
  if (count == 1 && (strcmp(args[0], "--help") == 0 || strcmp(args[0], "-h") == 0)) {
    usage(stdout, argv[0]);
    return 0;
  }
  if (count == 0) {
    args = defaults;
    /* 18 strings make 9 pairs. */
    count = (int)(sizeof defaults / sizeof defaults[0]);
  }
  /* An even count guarantees that args[i + 1] exists in the loop below. */
  if (count % 2 != 0) {
    usage(stderr, argv[0]);
    return 2;
  }
  for (i = 0; i < count; i += 2) {
    char *end;
    int ndigit;
    const double value = strtod(args[i], &end);
    /* Pairs are checked as they are reached, so those before a bad one have already been printed. */
    if (end == args[i] || *end != '\0' || !parse_int(args[i + 1], &ndigit)) {
      fprintf(stderr, "%s: not a value and a digit count: %s %s\n", argv[0], args[i], args[i + 1]);
      return 2;
    }
    show(args[i], value, ndigit);
  }
  return 0;
}
