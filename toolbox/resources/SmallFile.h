// Reading the whole of a small file the program is given, such as its resource file, without
// ever waiting: anything but a regular file (a FIFO, a device, a socket, a folder) is refused.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/Result.h"

namespace tb {

// The file's bytes, or why they cannot be had, as "cannot be read: <why>" or "is larger than
// N KiB; ..." without the file's name.
Result<std::string> readSmallFile(const std::filesystem::path& file, std::size_t mostBytes);

}  // namespace tb
