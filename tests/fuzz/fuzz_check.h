// What the harnesses share: a check that stops the run where a property fails (libFuzzer
// then keeps the input), and a scratch folder for harnesses whose input is a file.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "tests/support/temp_tree.h"

// Not assert(): the fuzz build has NDEBUG, and a failed property must always stop.
#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (false)

namespace fuzz {

// One folder for the whole run (the harness writes its input there as a file); removed
// when the run ends normally.
inline const test_support::TempTree& ScratchFolder() {
  static const test_support::TempTree folder("vorla-fuzz");
  return folder;
}

}  // namespace fuzz
