// What the fake JNIEnv takes from GoogleTest, for a fuzz target: a misuse it
// reports ends the run, so that libFuzzer keeps the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace velmora_fuzz {

class MisuseReport {
public:
    MisuseReport() = default;
    MisuseReport(MisuseReport const&) = delete;
    MisuseReport& operator=(MisuseReport const&) = delete;
    [[noreturn]] ~MisuseReport() {
        std::fprintf(stderr, "%s\n", text_.str().c_str());
        std::abort();
    }

    template <class Value>
    MisuseReport& operator<<(Value const& value) {
        text_ << value;
        return *this;
    }

private:
    std::ostringstream text_;
};

}  // namespace velmora_fuzz

#define ADD_FAILURE() ::velmora_fuzz::MisuseReport()
