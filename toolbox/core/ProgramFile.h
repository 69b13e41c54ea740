// Where the running program's file is, so that what ships beside it (its resource file, on
// Windows its font) is found wherever it is started from.
#pragma once

#include <filesystem>

namespace tb {

// The running program's file, or an empty path when the system cannot tell.
std::filesystem::path runningProgram();

}  // namespace tb
