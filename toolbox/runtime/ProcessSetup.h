// What the process needs before it opens anything: standard streams that are safe to write to.
//
// A descriptor 0, 1 or 2 that the program is started without would be taken by the next file
// or connection it opens, and a message meant for standard error would go there instead (into
// the display connection, say). And a message written to a pipe nobody reads any more would
// end the process with SIGPIPE instead of being dropped.
#pragma once

namespace tb {

// Opens each closed standard descriptor on /dev/null and ignores SIGPIPE, so that a write to a
// stream nobody reads fails with EPIPE and changes nothing else. Ends the process with status 1
// in the unlikely case that /dev/null cannot be opened for a closed descriptor. Call it first,
// before anything opens a file or a connection; calling it again does nothing more. It uses only
// async-signal-safe calls, so a child between fork and exec may call it too.
void prepareStandardStreams() noexcept;

}  // namespace tb
