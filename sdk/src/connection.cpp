// The connection side of a client: the status walk, Connect and Disconnect,
// joins, and logs.
#include <utility>

#include "operations.h"

namespace velmora_sim {

using discordpp::Client;

Pending statusWalk(uint64_t serial, std::deque<StatusChange> walk, std::optional<uint64_t> generation) {
    Delivery step = [serial, walk = std::move(walk), generation]() mutable {
        StatusChange const change = walk.front();
        walk.pop_front();
        std::shared_ptr<Client::OnStatusChanged const> callback;
        {
            Guard lock = simulator().lock();
            ClientState* client = liveClient(lock, serial);
            if (!client || (generation ? *generation != client->walkGeneration : isStuck(lock, serial))) {
                return;
            }
            setStatus(lock, *client, change.status);
            callback = client->statusCallback;
            if (!walk.empty()) {
                queueStep(lock, statusWalk(serial, std::move(walk), generation));
            } else if (generation) {
                client->walkUnderway = WalkAim::None;
            }
        }
        if (callback && *callback) {
            (*callback)(change.status, change.error, change.detail);
        }
    };
    return Pending{.client = serial, .callbackName = "status", .delivery = std::move(step)};
}

void setStatus(Guard const&, ClientState& client, Client::Status status) {
    client.status = status;
    std::optional<ShownActivity>& shown = simulator().session.shownActivity;
    if (status == Client::Status::Ready && shown && shown->client == client.serial && shown->submittedBeforeReady) {
        shown.reset();
    }
}

void startWalk(Guard const& lock, ClientState& client, WalkAim aim, std::deque<StatusChange> walk, Queueing queueing) {
    client.walkUnderway = aim;
    Pending first = statusWalk(client.serial, std::move(walk), ++client.walkGeneration);
    if (queueing == Queueing::Now) {
        queueNow(lock, std::move(first));
    } else {
        queueStep(lock, std::move(first));
    }
}

void endConnection(Guard const& lock, ClientState& client, StatusChange end) {
    std::deque<StatusChange> walk{end};
    if (client.walkUnderway == WalkAim::Connect && client.status == Client::Status::Disconnected) {
        walk.push_front({Client::Status::Connecting});
    }
    startWalk(lock, client, WalkAim::None, std::move(walk), Queueing::Now);
}

bool isStuck(Guard const&, uint64_t serial) { return simulator().session.stuckReconnecting.contains(serial); }

void connect(ClientState& client) {
    Guard lock = simulator().lock();
    if (isStuck(lock, client.serial)) {
        return;
    }
    using enum Client::Status;
    WalkAim aim = WalkAim::None;
    std::deque<StatusChange> walk;
    if (networkDown(lock)) {
        walk = {{Connecting}, kConnectionFailed};
    } else if (client.accessToken.empty()) {
        walk = {kConnectionFailed};
    } else if (simulator().session.revokedAccessTokens.contains(client.accessToken) ||
               inRevokedGrant(lock, client.accessToken)) {
        walk = {{Connecting}, kAuthenticationClose};
    } else {
        aim = WalkAim::Connect;
        walk = {{Connecting}, {Connected}, {Ready}};
    }
    startWalk(lock, client, aim, std::move(walk), Queueing::AsStep);
}

void disconnect(ClientState& client) {
    Guard lock = simulator().lock();
    simulator().session.stuckReconnecting.erase(client.serial);
    startWalk(lock, client, WalkAim::Disconnect,
              {{Client::Status::Disconnecting}, {Client::Status::Disconnected, Client::Error::None}}, Queueing::AsStep);
}

void queueStatus(Client::Status status, Client::Error error, int32_t detail) {
    Guard lock = simulator().lock();
    if (ClientState const* newest = newestClient(lock)) {
        queueNow(lock, statusWalk(newest->serial, {{status, error, detail}}));
    }
}

void forceStatus(Client::Status status) {
    Guard lock = simulator().lock();
    if (ClientState* newest = newestClient(lock); newest && !isStuck(lock, newest->serial)) {
        setStatus(lock, *newest, status);
    }
}

void queueJoinSecret(std::string secret) {
    Guard lock = simulator().lock();
    ClientState const* newest = newestClient(lock);
    if (!newest) {
        return;
    }
    uint64_t const serial = newest->serial;
    Delivery join = [serial, secret = std::move(secret)] {
        std::shared_ptr<Client::ActivityJoinCallback const> callback;
        {
            Guard deliveryLock = simulator().lock();
            if (ClientState const* client = liveClient(deliveryLock, serial)) {
                callback = client->joinCallback;
            }
        }
        if (callback && *callback) {
            (*callback)(secret);
        }
    };
    queueNow(lock, Pending{.client = serial, .callbackName = "join", .delivery = std::move(join)});
}

void logSecrets(bool on) {
    Guard lock = simulator().lock();
    simulator().session.logsSecrets = on;
}

void noteSecretLine(Guard const&, uint64_t client, std::string line) {
    Session& session = simulator().session;
    if (session.logsSecrets) {
        session.secretLogLines.emplace_back(client, std::move(line));
    }
}

void flushSecretLog() {
    std::vector<std::pair<std::shared_ptr<Client::LogCallback const>, std::string>> writes;
    {
        Guard lock = simulator().lock();
        for (auto& [client, line] : std::exchange(simulator().session.secretLogLines, {})) {
            if (ClientState const* logging = liveClient(lock, client)) {
                for (LogListener const& listener : logging->logListeners) {
                    if (listener.minSeverity <= discordpp::LoggingSeverity::Warning) {
                        writes.emplace_back(listener.callback, line);
                    }
                }
            }
        }
    }
    for (auto const& [callback, line] : writes) {
        if (*callback) {
            (*callback)(line, discordpp::LoggingSeverity::Warning);
        }
    }
}

void emitLog(std::string message, discordpp::LoggingSeverity severity, bool ignoreMinimum) {
    std::vector<std::shared_ptr<Client::LogCallback const>> listening;
    {
        Guard lock = simulator().lock();
        for (auto const& registered : simulator().clients) {
            for (LogListener const& listener : registered.second->logListeners) {
                if (ignoreMinimum || listener.minSeverity <= severity) {
                    listening.push_back(listener.callback);
                }
            }
        }
    }
    for (auto const& callback : listening) {
        if (*callback) {
            (*callback)(message, severity);
        }
    }
}

}  // namespace velmora_sim
