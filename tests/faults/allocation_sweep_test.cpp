// Allocation failure in every native and every callback, SQLite-style: for
// k = 1, 2, ... the k-th allocation of the call fails (once only the k-th,
// once every one from the k-th on) until the call completes without reaching
// it. Allocations of the simulated SDK count too when they happen on the
// thread under test, as a real SDK can run out of memory as well. After every
// failure: nothing escaped (the natives are noexcept, so an escape ends the
// run), no JNI reference or string buffer is left, the status line is valid,
// the locks are free and a whole session works again. The leak check of the
// asan preset covers every block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "counting_allocator.h"
#include "paused_jni.h"
#include "scenarios.h"

namespace velmora_faults {
namespace {

using allocations::Failing;

// One sweep over k ends here at the latest; no call comes near it.
constexpr size_t kMostAllocationsPerCall = 100000;

struct SweepTotals {
    uint64_t injected = 0;
    uint64_t survived = 0;
};
SweepTotals g_totals;

class PrintTotals : public ::testing::Environment {
public:
    void TearDown() override {
        std::printf("allocation sweep: %llu allocation failures injected, %llu survived\n",
                    static_cast<unsigned long long>(g_totals.injected),
                    static_cast<unsigned long long>(g_totals.survived));
    }
};
::testing::Environment* const g_printTotals = ::testing::AddGlobalTestEnvironment(new PrintTotals);

using SweepCase = std::tuple<Scenario, Failing>;

class AllocationSweep : public ScenarioTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    AllocationSweep() { nativeEnv = pausedEnv_.get(); }

    // Arms the allocator around the native call (or the pump run) only, and
    // only while the sweep asks for it.
    void callNative(std::function<void()> const& call) override {
        if (k_ == 0) {
            call();
            return;
        }
        // Disarmed however the call ends.
        struct Armed {
            Armed(size_t k, Failing failing, bool& reached) : reached_(reached) { allocations::arm(k, failing); }
            Armed(Armed const&) = delete;
            Armed& operator=(Armed const&) = delete;
            ~Armed() { reached_ = allocations::disarm(); }
            bool& reached_;
        } const armed(k_, std::get<Failing>(GetParam()), reached_);
        call();
    }

    void deliverCallbacks() override { VELMORA_NATIVE(nativeRunCallbacks)(nativeEnv, nullptr); }

    // Runs the scenario with its k-th allocation failing; false once the
    // call no longer reaches it.
    bool failAt(size_t k) {
        Scenario const scenario = std::get<Scenario>(GetParam());
        startOver();
        prepare(scenario);
        int const localRefs = jvm.liveLocalRefs();
        size_t const written = diagnostics->text().size();
        k_ = k;
        reached_ = false;
        act(scenario);
        k_ = 0;
        if (!reached_) {
            return false;
        }
        EXPECT_EQ(jvm.liveLocalRefs(), localRefs) << "JNI local references left behind";
        EXPECT_EQ(jvm.heldStringBuffers(), 0) << "JNI string buffers not released";
        EXPECT_EQ(jvm.pendingException(), std::nullopt);
        EXPECT_FALSE(velmora_tests::containsIssuedSecret(diagnostics->text().substr(written)));
        expectKnownStatusLine();
        expectLocksFree();
        expectTheLibraryStillWorks();
        return true;
    }

private:
    PausedJniEnv pausedEnv_{env};
    size_t k_ = 0;
    bool reached_ = false;
};

TEST_P(AllocationSweep, EveryFailureIsSurvived) {
    uint64_t injected = 0;
    uint64_t survived = 0;
    size_t k = 1;
    for (; k < kMostAllocationsPerCall; ++k) {
        bool const failedBefore = HasFailure();
        if (!failAt(k)) {
            break;
        }
        ++injected;
        survived += HasFailure() && !failedBefore ? 0U : 1U;
    }
    // A call that allocates nothing ends the sweep at k = 1.
    EXPECT_LT(k, kMostAllocationsPerCall) << "the call never completed";
    g_totals.injected += injected;
    g_totals.survived += survived;
    std::printf("%s, failing %s: %llu failures injected, %llu survived\n", nameOf(std::get<Scenario>(GetParam())),
                std::get<Failing>(GetParam()) == Failing::OnlyTheKth ? "only the k-th" : "from the k-th on",
                static_cast<unsigned long long>(injected), static_cast<unsigned long long>(survived));
}

INSTANTIATE_TEST_SUITE_P(EveryNativeAndCallback, AllocationSweep,
                         ::testing::Combine(::testing::ValuesIn(allScenarios()),
                                            ::testing::Values(Failing::OnlyTheKth, Failing::FromTheKthOn)),
                         [](auto const& test) {
                             return std::string(nameOf(std::get<Scenario>(test.param))) +
                                    (std::get<Failing>(test.param) == Failing::OnlyTheKth ? "_OnlyTheKth"
                                                                                          : "_FromTheKthOn");
                         });

// Proves the leak check still sees blocks from the replaced operator new; run
// on its own by a test that expects the leak report (tests/faults/CMakeLists.txt).
TEST(LeakCheckCanary, LeaksOneBlockWhenAsked) {
    if (std::getenv("VELMORA_LEAK_CANARY") == nullptr) {
        GTEST_SKIP() << "only when the canary is asked for";
    }
    int* volatile leaked = new int[64];
    leaked = nullptr;
    EXPECT_EQ(leaked, nullptr);
}

}  // namespace
}  // namespace velmora_faults
