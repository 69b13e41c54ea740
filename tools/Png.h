// Writes a window's pixels as a PNG file, through libpng. Every pixel's red, green and blue are
// kept exactly (8-bit RGB, no alpha), so a picture compares equal to what the window showed.
#pragma once

#include <filesystem>
#include <string>

#include "core/PixelBuffer.h"

namespace tools {

// Writes `image` to `file`, replacing what was there. Returns an empty string on success, else
// one line naming the file and saying what went wrong.
std::string writePng(const std::filesystem::path& file, const tb::PixelBuffer& image);

}  // namespace tools
