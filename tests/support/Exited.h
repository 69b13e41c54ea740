// How ExitToShell leaves a program that a test runs in-process: the test's exit handler throws
// this with the status, and the test catches it.
#pragma once

namespace support {

struct Exited {
    int status;
};

}  // namespace support
