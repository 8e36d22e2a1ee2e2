#pragma once

#include <cstdio>
#include <cstdlib>

// Minimal checks for the Qt-free Win32 tests: print the failing expression and stop.
#define WIN_CHECK(expr)                                                                                                \
    do {                                                                                                               \
        if (!(expr)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #expr);                              \
            std::exit(1);                                                                                              \
        }                                                                                                              \
    } while (0)
