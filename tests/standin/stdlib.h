/* SPDX-License-Identifier: MIT */
/* A stand-in <stdlib.h> of a platform that declares ecvt, fcvt and gcvt with C linkage and
   no exception specification in C++, and defines no macro for one. */
#ifndef STANDIN_STDLIB_H
#define STANDIN_STDLIB_H

#ifdef __cplusplus
extern "C" {
#endif

char *ecvt(double value, int ndigit, int *decpt, int *sign);
char *fcvt(double value, int ndigit, int *decpt, int *sign);
char *gcvt(double value, int ndigit, char *buf);

#ifdef __cplusplus
}
#endif

#endif
