// The lock rows of make bench where no JVM runs it: the Windows build, under
// Wine. Each scenario of lock_scenarios.h for the library's SDK lock,
// winpthreads' std::mutex and an SRWLOCK, side by side, with no goals:
// Wine's waits and wakes are not Windows' own. With --smoke each runs
// briefly, as its ctest does; without, as make bench runs them.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bench/native/lock_scenarios.h"
#include "bridge/discord/sdk_lock.h"

namespace {

class Srwlock {
public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

struct Budget {
    int trials;
    int contendedRuns;
    // The platform's locks let a re-taker keep a waiter out for up to seconds.
    int baselineRetakerTrials;
    int lowPriorityTrials;
    std::chrono::milliseconds contendedRun;
};

std::string duration(double nanos) {
    char text[32];
    if (nanos < 1e3) {
        std::snprintf(text, sizeof text, "%.1f ns", nanos);
    } else if (nanos < 1e6) {
        std::snprintf(text, sizeof text, "%.2f us", nanos / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f ms", nanos / 1e6);
    }
    return text;
}

std::string p99(std::vector<long long> nanos) {
    std::sort(nanos.begin(), nanos.end());
    auto const index = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(nanos.size()))) - 1;
    return "p99 " + duration(static_cast<double>(nanos[std::min(index, nanos.size() - 1)]));
}

void printRow(char const* name, std::string const& sdkLock, std::string const& stdMutex, std::string const& srwlock) {
    std::printf("%-72s  %-18s  %-18s  %-18s\n", name, sdkLock.c_str(), stdMutex.c_str(), srwlock.c_str());
    std::fflush(stdout);
}

// The median of runs, as the bench takes it.
template <class Lock>
std::string perLock(int threads, Budget const& budget) {
    std::vector<double> nanos;
    for (int run = 0; run < budget.contendedRuns; ++run) {
        nanos.push_back(velmora_bench::nanosPerLock<Lock>(threads, budget.contendedRun));
    }
    std::sort(nanos.begin(), nanos.end());
    return "per lock " + duration(nanos[nanos.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    using velmora_discord::SdkMutex;
    using namespace velmora_bench;
    bool const smoke = argc == 2 && std::strcmp(argv[1], "--smoke") == 0;
    Budget const budget = smoke ? Budget{3, 1, 3, 3, std::chrono::milliseconds(1)}
                                : Budget{200, 7, 50, 20, std::chrono::milliseconds(100)};
    constexpr std::chrono::microseconds kShortPump{50};
    constexpr std::chrono::microseconds kLongPump{1000};
    constexpr std::chrono::microseconds kTightPump{20};
    printRow("case", "SDK lock", "std::mutex", "SRWLOCK");
    printRow("a waiter's delay past a 50 us hold's release", p99(handOffs<SdkMutex>(budget.trials, kShortPump)),
             p99(handOffs<std::mutex>(budget.trials, kShortPump)), p99(handOffs<Srwlock>(budget.trials, kShortPump)));
    printRow("a sleeping waiter's delay past a 1 ms hold's release", p99(handOffs<SdkMutex>(budget.trials, kLongPump)),
             p99(handOffs<std::mutex>(budget.trials, kLongPump)), p99(handOffs<Srwlock>(budget.trials, kLongPump)));
    printRow("a waiter's wait beside a tight re-taker holding 20 us",
             p99(waitsBesideRetaker<SdkMutex>(budget.trials, kTightPump)),
             p99(waitsBesideRetaker<std::mutex>(budget.baselineRetakerTrials, kTightPump)),
             p99(waitsBesideRetaker<Srwlock>(budget.baselineRetakerTrials, kTightPump)));
    printRow("the frame thread's wait for the free lock, next in line a preempted thread",
             p99(frameWaitsBehindPreempted<SdkMutex>(budget.trials, false)),
             p99(frameWaitsBehindPreempted<std::mutex>(budget.trials, false)),
             p99(frameWaitsBehindPreempted<Srwlock>(budget.trials, false)));
    printRow("the same, next in line a preempted idle-priority thread",
             p99(frameWaitsBehindPreempted<SdkMutex>(budget.lowPriorityTrials, true)),
             p99(frameWaitsBehindPreempted<std::mutex>(budget.lowPriorityTrials, true)),
             p99(frameWaitsBehindPreempted<Srwlock>(budget.lowPriorityTrials, true)));
    for (int const threads : {4, 8, 16}) {
        std::string const name = "a lock and unlock, " + std::to_string(threads) + " threads on 2 pinned processors";
        printRow(name.c_str(), perLock<SdkMutex>(threads, budget), perLock<std::mutex>(threads, budget),
                 perLock<Srwlock>(threads, budget));
    }
    return 0;
}
