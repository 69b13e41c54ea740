// How the process meets the faults around it, in one place: standard streams that were closed
// at start or that nobody reads, signals that end it, and the one way it tells the user
// something, a line on standard error under the program's name.
//
// A descriptor 0, 1 or 2 that the program is started without would be taken by the next file
// or connection it opens, and a message meant for standard error would go there instead (into
// the display connection, say). A message written to a pipe nobody reads any more would end
// the process with SIGPIPE instead of being dropped. And SIGINT or SIGTERM end the program at
// once, with one line, in a drag too, whatever host it runs on.
#pragma once

#include <string>

namespace tb {

// Opens each closed standard descriptor on /dev/null, ignores SIGPIPE, so that a write to a
// stream nobody reads fails with EPIPE and changes nothing else, and makes SIGINT and SIGTERM
// end the process with "interrupted" or "terminated" and status 128 plus the signal. Ends the
// process with status 1 in the unlikely case that /dev/null cannot be opened for a closed
// descriptor. Call it first, before anything opens a file or a connection; calling it again
// does nothing more. It uses only async-signal-safe calls, so a child between fork and exec
// may call it too.
//
// On Windows, which has no signals: closed standard streams are opened on NUL and every one is
// set to binary mode (text mode would end each line in CR LF); Ctrl+C ends the process as
// SIGINT does, Ctrl+Break, closing the console and the session ending as SIGTERM does; and a
// console Windows opened for the program alone (started by a double click) is hidden.
void prepareProcess() noexcept;

// Writes "program: message" as one line on standard error; a line that cannot be written is
// dropped. Async-signal-safe; a message is cut at a few hundred characters.
void tellUser(const char* message) noexcept;
void tellUser(const std::string& message) noexcept;

// Tells the user `message` and ends the process at once with `status`. Async-signal-safe.
[[noreturn]] void endProcess(const char* message, int status) noexcept;

}  // namespace tb
