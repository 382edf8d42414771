/*
 * Ends the program on a failed condition, flushing stderr first because abort need not.
 */
#include "common/assertion.h"

#include <cstdio>
#include <cstdlib>

void stopOnAssertion(const char *module, const char *expression) {
    std::fprintf(stderr, "Assertion failed: %s, module %s\n", expression, module);
    std::fflush(stderr);
    std::abort();
}
