#pragma once
#include <string>
#include <vector>

namespace engine {

// dlopen of a library with many dependencies, done one library at a time, deepest first.
// The dynamic loader holds its lock for the whole of one dlopen, mapping and relocating every
// library it brings in, and meanwhile any other thread that starts a thread, registers a
// thread_local's destructor or first touches a library's thread_local waits. One library at
// a time, each wait is short. A dependency that cannot be found here is left to the final
// dlopen of `soname`, which finds and loads whatever is still missing.
// Returns that dlopen's handle (RTLD_LAZY | RTLD_LOCAL), or nullptr as dlopen does.
void* SteppedDlopen(const std::string& soname);

// The libraries that SteppedDlopen opens before `soname`, as paths, in the order it opens them;
// empty when `soname` is not found on the program's search path.
std::vector<std::string> SteppedDlopenOrder(const std::string& soname);

}  // namespace engine
