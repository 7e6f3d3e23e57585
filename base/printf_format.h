// The format checking of the project's printf-style functions. mingw-w64's
// C++ library formats as the GNU one does (%zu, %llu), which the compiler's
// plain printf checking on Windows would refuse.
#pragma once
#include <cstdio>

#ifdef __MINGW_PRINTF_FORMAT
#define BRAVIK_PRINTF __MINGW_PRINTF_FORMAT
#else
#define BRAVIK_PRINTF printf
#endif
