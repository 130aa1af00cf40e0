#include "stderr_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "capture_file.h"

namespace velmora_tests {

namespace {
constexpr int kStandardError = 2;
}

StderrCapture::StderrCapture() {
    std::fflush(stderr);
    captureFile_ = capture_file::openScratch();
    if (captureFile_ < 0) {
        ADD_FAILURE() << "cannot make a capture file";
        std::abort();
    }
    savedStderr_ = capture_file::duplicate(kStandardError);
    capture_file::redirect(captureFile_, kStandardError);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    capture_file::redirect(savedStderr_, kStandardError);
    capture_file::close(savedStderr_);
    capture_file::close(captureFile_);
}

std::string StderrCapture::text() const {
    std::fflush(stderr);
    return capture_file::contents(captureFile_);
}

}  // namespace velmora_tests
