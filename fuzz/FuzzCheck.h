#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding like any sanitizer report: libFuzzer keeps the input
// that caused it and the run fails.
#define VELTRANE_FUZZ_CHECK(condition)                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
        {                                                                                                              \
            std::fprintf (stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
