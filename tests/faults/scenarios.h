// The natives and the callbacks the fault sweeps drive, each brought to the
// point where it calls into the SDK, and the check that the library still
// works afterwards.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/library_test.h"

namespace velmora_faults {

enum class Scenario {
    // Natives, as the game calls them.
    Init,
    Shutdown,
    RunCallbacks,
    SocialStatus,
    Authorize,
    TakeRefreshToken,
    UpdatePresence,
    ClearPresence,
    SendInvite,
    PollInviteResult,
    PollJoinSecret,
    GetFriends,
    // Callbacks, run by the SDK's pump.
    StatusChangedCallback,
    LogCallback,
    JoinCallback,
    AuthorizationCallback,
    TokenExchangeCallback,
    RefreshCallback,
    TokenUpdateCallback,
    PresenceResultCallback,
    InviteResultCallback,
};

std::vector<Scenario> allScenarios();
char const* nameOf(Scenario scenario);
// So a test's listed parameter reads as the scenario's name.
inline void PrintTo(Scenario scenario, std::ostream* out) { *out << nameOf(scenario); }

// The label of the diagnostic line the native prints for a caught exception
// ("nativeInit", "nativeUpdatePresence", "GetRelationships"); nullptr when it
// prints none.
char const* reportLabel(Scenario scenario);

// Whether the native answers with a boolean that says a request went to the SDK.
bool answersWithBoolean(Scenario scenario);

// A fixture that runs scenarios against the simulator through the fake JNIEnv.
class ScenarioTest : public velmora_tests::LibraryTest {
protected:
    // Back to no client, a healthy simulator and empty mailboxes.
    void startOver();
    // Brings the library to the point where the scenario's SDK calls are next.
    void prepare(Scenario scenario);
    // Makes the native call, or runs the pump (or the SDK's logging) that
    // calls the callback; a native's answer comes back as text. Callbacks are
    // pumped with Discord_RunCallbacks itself, so anything escaping them
    // reaches the caller instead of nativeRunCallbacks' guard.
    std::string act(Scenario scenario);

    // Each of the three locks is taken and released again by another thread
    // within a few seconds; a lock left held fails the test and ends the run.
    void expectLocksFree();
    // The status line is one of its fourteen texts.
    void expectKnownStatusLine();
    // A whole healthy session on top of whatever state is left: start, sign
    // in, list friends, invite one and read the outcome.
    void expectTheLibraryStillWorks();

    // Every field of the activity set, so that every builder call is made.
    void updateFullPresence();

    // Makes the native call itself, or the callback's pump run; a sweep that
    // injects failures around exactly that call overrides it.
    virtual void callNative(std::function<void()> const& call) { call(); }
    // Runs the SDK's pump for a callback scenario.
    virtual void deliverCallbacks();

    // The env the natives are given.
    JNIEnv* nativeEnv = env;

private:
    std::string savedToken_;  // for the Init scenario's saved session
};

}  // namespace velmora_faults
