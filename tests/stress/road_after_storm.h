// After a storm: every thread stopped, Discord settled, the client the
// lifecycle threads left published (or a new one when they left none) must
// walk the whole road, and its status line must have told the truth about it.
#pragma once

#include <jni.h>

#include "game_calls.h"

namespace velmora_stress {

// Turns the simulator's asynchronous mode off, which queues what is in
// flight at once, then pumps, with a second of the game's and Discord's time
// each frame and Discord's answers to requests held to the frame's end, until
// the simulator's queue stays empty across more frames than the longest wait
// of either side: then the library has nothing left to ask and Discord
// nothing left to tell. Counts frames, never real time; fails when the queue
// does not go quiet within a bound far beyond that.
void settle(GameCalls& calls);

// Checks through gtest: with a client, a status line that fits it; then the
// client's own status change reaches the line, a sign-in is accepted, asks
// for applicationId and connects (a second click gets past an attempt the
// player never answers), and a join secret Discord delivers arrives. Settles
// first.
void walkTheRoad(GameCalls& calls, jlong applicationId);

// On the connected client: two threads burst presence updates and clears
// under Discord's rate limit while the game pumps, then the game asks for
// one last activity, which Discord must end up showing.
void showTheLastPresence(velmora_fake_jni::FakeJvm& jvm, uint64_t seed);

}  // namespace velmora_stress
