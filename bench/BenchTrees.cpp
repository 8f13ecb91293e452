// Linked into every benchmark: run by hand from bench/, a benchmark still finds the programs and
// assets of the trees it was built in, as ctest's environment would tell a test.
#include <cstdlib>

namespace {
const bool kTreesSet = [] {
    ::setenv("SNORTLOCK_BINARY_DIR", SNORTLOCK_BUILD_TREE, 0);
    ::setenv("SNORTLOCK_SOURCE_DIR", SNORTLOCK_SOURCE_TREE, 0);
    ::setenv("SNORTLOCK_ASSETS_DIR", SNORTLOCK_ASSETS_TREE, 0);
    return true;
}();
}  // namespace
