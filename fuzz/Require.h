// What the fuzz targets check with: a broken promise stops the run at once, saying which, so
// that the fuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define require(promise)                                                                 \
    do {                                                                                 \
        if (!(promise)) {                                                                \
            std::fprintf(stderr, "broken promise at line %d: %s\n", __LINE__, #promise); \
            std::abort();                                                                \
        }                                                                                \
    } while (false)
