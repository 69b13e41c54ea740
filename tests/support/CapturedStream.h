// What a piece of code writes to a standard stream: while a CapturedStream lives, the file
// descriptor it was made for (STDOUT_FILENO or STDERR_FILENO) writes to a temporary file
// instead, and text() puts the descriptor back and returns what was written.
//
//   support::CapturedStream err(STDERR_FILENO);
//   runSomething();
//   EXPECT_EQ(err.text(), "");
#pragma once

#include <string>

namespace support {

class CapturedStream {
  public:
    explicit CapturedStream(int fd);
    // Puts the descriptor back if text() has not.
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    // Ends the capture and returns all that was written during it. Later calls return the same.
    std::string text();

  private:
    void restore();

    int fd_;
    int saved_ = -1;  // the descriptor's own file, kept while it writes elsewhere
    int file_ = -1;   // the temporary file it writes to meanwhile
    std::string text_;
};

}  // namespace support
