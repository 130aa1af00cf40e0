// Captures what the process writes to file descriptor 2 while it lives, so
// tests can read the library's diagnostic lines.
#pragma once

#include <string>

namespace velmora_tests {

class StderrCapture {
public:
    StderrCapture();
    StderrCapture(StderrCapture const&) = delete;
    StderrCapture& operator=(StderrCapture const&) = delete;
    ~StderrCapture();

    // Everything written since the capture began.
    std::string text() const;

private:
    int savedStderr_;
    int captureFile_;
};

}  // namespace velmora_tests
