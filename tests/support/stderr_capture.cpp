#include "stderr_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace velmora_tests {

StderrCapture::StderrCapture() {
    std::fflush(stderr);
    char path[] = "/tmp/velmora-stderr-XXXXXX";
    captureFile_ = mkstemp(path);
    if (captureFile_ < 0) {
        ADD_FAILURE() << "cannot make a capture file";
        std::abort();
    }
    unlink(path);
    savedStderr_ = dup(STDERR_FILENO);
    dup2(captureFile_, STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
    close(captureFile_);
}

std::string StderrCapture::text() const {
    std::fflush(stderr);
    std::string captured;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        ssize_t const got = pread(captureFile_, buffer, sizeof buffer, offset);
        if (got <= 0) {
            break;
        }
        captured.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    return captured;
}

}  // namespace velmora_tests
