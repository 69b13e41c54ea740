/*
 * Points a descriptor at an unlinked temporary file from construction until restore(), then reads
 * that file back into text_. The constructor and restore() both flush the C and C++ buffers before
 * moving the descriptor, so buffered output lands on the side where it was written. A saved_ of -1
 * marks the capture as over, which lets text() and the destructor both call restore().
 */
#include "support/CapturedStream.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace support {

namespace {

// Whatever C and C++ hold back for the stream goes out now, to where the descriptor points.
void flushStreams(int fd) {
    if (fd == STDOUT_FILENO) {
        std::cout.flush();
        std::fflush(stdout);
    } else if (fd == STDERR_FILENO) {
        std::cerr.flush();
        std::clog.flush();
        std::fflush(stderr);
    }
}

}  // namespace

CapturedStream::CapturedStream(int fd) : fd_(fd) {
    std::string name = (std::filesystem::temp_directory_path() / "captured-XXXXXX").string();
    file_ = ::mkstemp(name.data());
    if (file_ == -1) {
        std::perror("CapturedStream: no temporary file");
        std::abort();
    }
    ::unlink(name.c_str());
    flushStreams(fd_);
    saved_ = ::dup(fd_);
    if (saved_ == -1 || ::dup2(file_, fd_) == -1) {
        std::perror("CapturedStream: the descriptor cannot be redirected");
        std::abort();
    }
}

CapturedStream::~CapturedStream() {
    restore();
}

void CapturedStream::restore() {
    if (saved_ == -1)
        return;
    flushStreams(fd_);
    ::dup2(saved_, fd_);
    ::close(saved_);
    saved_ = -1;

    // The captured writes went through a duplicate that shares file_'s offset, so reading must
    // start with a rewind.
    char chunk[4096];
    ::lseek(file_, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file_, chunk, sizeof chunk)) > 0;)
        text_.append(chunk, static_cast<std::size_t>(n));
    ::close(file_);
    file_ = -1;
}

std::string CapturedStream::text() {
    restore();
    return text_;
}

}  // namespace support
