// SPDX-License-Identifier: MIT
// What the exported fronts share: each is an object of its own, so that a static link takes only those called.
#ifndef EFGCVT_FRONTS_H
#define EFGCVT_FRONTS_H

#include "efgcvt.h"

// The library is built with hidden visibility; ecvt, fcvt and gcvt are its whole interface.
#define EFGCVT_EXPORT __attribute__((visibility("default")))

#endif  // EFGCVT_FRONTS_H
