// Where the application's dialog templates are: the file a context names, else the file the
// environment variable TOOLBOX_RESOURCES names, else the one that comes with the program,
// found from the program's own location so that it does not matter where it is started from.
#pragma once

#include <filesystem>
#include <string>

#include "core/Result.h"

namespace tb {

class Context;

// `configured` and `environment` win when not empty; otherwise the first existing file of:
// `dialogs.json` beside `executable` (a build tree), then the installed copy, in the data
// folder that the install puts beside the program's folder.
// Or why there is none (one line).
Result<std::filesystem::path> findResourceFile(const std::filesystem::path& configured,
                                               const char* environment,
                                               const std::filesystem::path& executable);

// The same for the running program and `c`.
Result<std::filesystem::path> findResourceFile(const Context& c);

}  // namespace tb
