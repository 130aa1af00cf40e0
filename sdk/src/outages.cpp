// The network down for a while, as a long session meets it: each connected
// client reconnects by itself, and comes back after a blip or gives up after
// a longer drop. Also the SDK's reconnect loop that never ends.
#include <algorithm>

#include "operations.h"

namespace velmora_sim {
namespace {

using discordpp::Client;
using std::chrono::steady_clock;

void watchClock(Guard const&) {
    Simulator& sim = simulator();
    sim.clockWatched.store(!sim.session.reconnecting.empty(), std::memory_order_release);
}

void dropUnder(Guard const& lock, ClientState& client, steady_clock::time_point now) {
    if (isStuck(lock, client.serial) || client.walkUnderway == WalkAim::Disconnect) {
        return;
    }
    Session& session = simulator().session;
    if (client.status == Client::Status::Connected || client.status == Client::Status::Ready) {
        startWalk(lock, client, WalkAim::None, {{Client::Status::Reconnecting}}, Queueing::Now);
        session.reconnecting[client.serial] = Reconnect{now + session.blipLength, client.walkGeneration};
    } else if (client.walkUnderway == WalkAim::Connect) {
        endConnection(lock, client, kConnectionFailed);
    }
}

}  // namespace

void networkDownFor(std::chrono::milliseconds duration) {
    Guard lock = simulator().lock();
    auto const now = simulatedNow(lock);
    simulator().session.networkBackAt = now + std::max(duration, std::chrono::milliseconds(0));
    if (duration.count() > 0) {
        for (auto const& [serial, client] : simulator().clients) {
            dropUnder(lock, *client, now);
        }
    }
    watchClock(lock);
}

void setBlipLength(std::chrono::milliseconds length) {
    Guard lock = simulator().lock();
    simulator().session.blipLength = std::max(length, std::chrono::milliseconds(0));
}

void followClock(Guard const& lock) {
    Session& session = simulator().session;
    auto const now = simulatedNow(lock);
    auto const backAt = session.networkBackAt.value_or(steady_clock::time_point::min());
    for (auto at = session.reconnecting.begin(); at != session.reconnecting.end();) {
        ClientState* client = liveClient(lock, at->first);
        if (!client || client->walkGeneration != at->second.walkGeneration) {
            at = session.reconnecting.erase(at);  // gone, or another walk took over
            continue;
        }
        if (client->status != Client::Status::Reconnecting) {
            ++at;  // its step to Reconnecting is still queued
            continue;
        }
        Reconnect const& reconnect = at->second;
        if (now >= backAt && backAt < reconnect.givesUpAt) {
            startWalk(lock, *client, WalkAim::Connect, {{Client::Status::Connected}, {Client::Status::Ready}},
                      Queueing::Now);
        } else if (now >= reconnect.givesUpAt) {
            startWalk(lock, *client, WalkAim::None, {kConnectionFailed}, Queueing::Now);
        } else {
            ++at;
            continue;
        }
        at = session.reconnecting.erase(at);
    }
    watchClock(lock);
}

void stickInReconnecting() {
    Guard lock = simulator().lock();
    ClientState* newest = newestClient(lock);
    if (!newest) {
        return;
    }
    simulator().session.stuckReconnecting.insert(newest->serial);
    startWalk(lock, *newest, WalkAim::None, {{Client::Status::Reconnecting}}, Queueing::Now);
}

}  // namespace velmora_sim
