#pragma once
#include <string>

#include "backend/JsonTree.h"

namespace snortlock::backend {

// Sets a stored write into `tree` when it loads. A path that is no longer a valid location (a
// key that is not UTF-8, kept by an older server) is left out and logged; returns false then.
bool SetStoredWrite(JsonTree& tree, const std::string& path, const Json& value);

}  // namespace snortlock::backend
