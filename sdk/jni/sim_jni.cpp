// The simulator's control surface for Java tests and demos, as the static
// natives of net.quorvane.Velmora.discord.sim.SimulatedDiscord. Texts leave
// as bytes; the Java class decodes them.
#include <jni.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "java_values.h"
#include "velmora_sim.h"

using namespace velmora_sim_jni;
using discordpp::Client;

#define SIM_NATIVE(name) Java_net_quorvane_Velmora_discord_sim_SimulatedDiscord_##name

namespace {

std::chrono::milliseconds millis(jlong count) { return std::chrono::milliseconds(std::max<jlong>(count, 0)); }

template <class Value>
void addNumber(std::vector<std::string>& fields, char const* name, std::optional<Value> const& value) {
    if (value) {
        fields.insert(fields.end(), {name, std::to_string(*value)});
    }
}

void addText(std::vector<std::string>& fields, char const* name, std::optional<std::string> const& value) {
    if (value) {
        fields.insert(fields.end(), {name, *value});
    }
}

void addGroup(std::vector<std::string>& fields, char const* name, bool present) {
    if (present) {
        fields.insert(fields.end(), {name, "true"});
    }
}

// Names and values, alternating; absent fields and groups are left out.
std::vector<std::string> activityFields(velmora_sim::SubmittedActivity const& activity) {
    std::vector<std::string> fields;
    addNumber(fields, "type", activity.type);
    addNumber(fields, "supportedPlatforms", activity.supportedPlatforms);
    addText(fields, "details", activity.details);
    addText(fields, "state", activity.state);
    addGroup(fields, "timestamps", activity.hasTimestamps);
    addNumber(fields, "start", activity.start);
    addGroup(fields, "assets", activity.hasAssets);
    addText(fields, "largeImage", activity.largeImage);
    addText(fields, "largeText", activity.largeText);
    addText(fields, "smallImage", activity.smallImage);
    addText(fields, "smallText", activity.smallText);
    addGroup(fields, "party", activity.hasParty);
    addText(fields, "partyId", activity.partyId);
    addNumber(fields, "partySize", activity.partySize);
    addNumber(fields, "partyMax", activity.partyMax);
    addNumber(fields, "partyPrivacy", activity.partyPrivacy);
    addGroup(fields, "secrets", activity.hasSecrets);
    addText(fields, "joinSecret", activity.joinSecret);
    return fields;
}

template <class Element, class Array>
std::vector<Element> elementsOf(JNIEnv* env, Array array, void (JNIEnv::*read)(Array, jsize, jsize, Element*)) {
    std::vector<Element> elements(static_cast<std::size_t>(env->GetArrayLength(array)));
    if (!elements.empty()) {
        (env->*read)(array, 0, static_cast<jsize>(elements.size()), elements.data());
        throwIfPending(env);
    }
    return elements;
}

std::vector<std::string> textsOf(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> texts;
    jsize const length = env->GetArrayLength(array);
    for (jsize i = 0; i < length; ++i) {
        LocalRef<jobject> const element(env, env->GetObjectArrayElement(array, i));
        throwIfPending(env);
        texts.push_back(textOrBytes(env, element.get()));
    }
    return texts;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_8; }

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(reset)(JNIEnv* env, jclass) {
    guarded(env, [] { velmora_sim::reset(); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(scriptOutcome0)(JNIEnv* env, jclass, jstring op, jint failWith,
                                                             jboolean emptyCode, jboolean emptyAccessToken,
                                                             jboolean emptyRefreshToken, jbyteArray overrideText,
                                                             jboolean deliverAfterDrop, jint httpStatus,
                                                             jboolean retryable, jfloat retryAfterSeconds,
                                                             jstring responseBody, jboolean unanswered) {
    guarded(env, [&] {
        velmora_sim::Outcome outcome;
        if (failWith >= 0) {
            outcome.failWith = static_cast<discordpp::ErrorType>(failWith);
        }
        outcome.emptyCode = emptyCode == JNI_TRUE;
        outcome.emptyAccessToken = emptyAccessToken == JNI_TRUE;
        outcome.emptyRefreshToken = emptyRefreshToken == JNI_TRUE;
        if (overrideText != nullptr) {
            outcome.overrideText = textOrBytes(env, overrideText);
        }
        outcome.deliverAfterDrop = deliverAfterDrop == JNI_TRUE;
        outcome.httpStatus = httpStatus;
        outcome.retryable = retryable == JNI_TRUE;
        outcome.retryAfter = retryAfterSeconds;
        outcome.responseBody = utf8FromJava(env, responseBody);
        outcome.unanswered = unanswered == JNI_TRUE;
        velmora_sim::scriptOutcome(opNamed(env, op), std::move(outcome));
    });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(scriptFault)(JNIEnv* env, jclass, jstring op, jint onCall,
                                                          jboolean standard, jstring message) {
    guarded(env, [&] {
        velmora_sim::scriptFault(
            velmora_sim::Fault{opNamed(env, op), onCall,
                               standard == JNI_TRUE ? velmora_sim::ThrowKind::Standard : velmora_sim::ThrowKind::Other,
                               utf8FromJava(env, message)});
    });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(holdCompletions)(JNIEnv* env, jclass, jstring op) {
    guarded(env, [&] { velmora_sim::holdCompletions(opNamed(env, op)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(releaseHeld)(JNIEnv* env, jclass, jstring op) {
    guarded(env, [&] { velmora_sim::releaseHeld(opNamed(env, op)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(blockNextCall)(JNIEnv* env, jclass, jstring op) {
    guarded(env, [&] { velmora_sim::blockNextCall(opNamed(env, op)); });
}

extern "C" JNIEXPORT jboolean JNICALL SIM_NATIVE(waitUntilBlocked)(JNIEnv* env, jclass, jstring op,
                                                                   jlong timeoutMillis) {
    return guarded(env, jboolean{JNI_FALSE}, [&]() -> jboolean {
        return velmora_sim::waitUntilBlocked(opNamed(env, op), millis(timeoutMillis)) ? JNI_TRUE : JNI_FALSE;
    });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(unblock)(JNIEnv* env, jclass, jstring op) {
    guarded(env, [&] { velmora_sim::unblock(opNamed(env, op)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(queueStatus)(JNIEnv* env, jclass, jint status, jint error, jint detail) {
    guarded(env, [&] {
        velmora_sim::queueStatus(static_cast<Client::Status>(status), static_cast<Client::Error>(error), detail);
    });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(forceStatus)(JNIEnv* env, jclass, jint status) {
    guarded(env, [&] { velmora_sim::forceStatus(static_cast<Client::Status>(status)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(queueJoinSecret0)(JNIEnv* env, jclass, jobject secret) {
    guarded(env, [&] { velmora_sim::queueJoinSecret(textOrBytes(env, secret)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(emitLog0)(JNIEnv* env, jclass, jobject message, jint severity,
                                                       jboolean ignoreMinimum) {
    guarded(env, [&] {
        velmora_sim::emitLog(textOrBytes(env, message), static_cast<discordpp::LoggingSeverity>(severity),
                             ignoreMinimum == JNI_TRUE);
    });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(setRelationships0)(JNIEnv* env, jclass, jlongArray ids, jintArray types,
                                                                jbooleanArray hasUser, jbooleanArray userValid,
                                                                jobjectArray displayNames, jobjectArray avatarUrls,
                                                                jintArray statuses) {
    guarded(env, [&] {
        auto const idValues = elementsOf(env, ids, &JNIEnv::GetLongArrayRegion);
        auto const typeValues = elementsOf(env, types, &JNIEnv::GetIntArrayRegion);
        auto const hasUserValues = elementsOf(env, hasUser, &JNIEnv::GetBooleanArrayRegion);
        auto const userValidValues = elementsOf(env, userValid, &JNIEnv::GetBooleanArrayRegion);
        auto const names = textsOf(env, displayNames);
        auto const urls = textsOf(env, avatarUrls);
        auto const statusValues = elementsOf(env, statuses, &JNIEnv::GetIntArrayRegion);
        std::size_t const count = idValues.size();
        for (std::size_t size : {typeValues.size(), hasUserValues.size(), userValidValues.size(), names.size(),
                                 urls.size(), statusValues.size()}) {
            if (size != count) {
                throwJava(env, "java/lang/IllegalArgumentException", "relationship fields differ in count");
            }
        }
        std::vector<velmora_sim::Relationship> relationships(count);
        for (std::size_t i = 0; i < count; ++i) {
            velmora_sim::Relationship& relationship = relationships[i];
            relationship.id = static_cast<uint64_t>(idValues[i]);
            relationship.type = static_cast<discordpp::RelationshipType>(typeValues[i]);
            relationship.hasUser = hasUserValues[i] == JNI_TRUE;
            relationship.userValid = userValidValues[i] == JNI_TRUE;
            relationship.displayName = names[i];
            relationship.avatarUrl = urls[i];
            relationship.status = statusValues[i];
        }
        velmora_sim::setRelationships(std::move(relationships));
    });
}

extern "C" JNIEXPORT jbyteArray JNICALL SIM_NATIVE(mintRefreshToken0)(JNIEnv* env, jclass) {
    return guarded(env, jbyteArray{}, [&] { return toJavaBytes(env, velmora_sim::mintRefreshToken()); });
}

extern "C" JNIEXPORT jobjectArray JNICALL SIM_NATIVE(issuedSecrets0)(JNIEnv* env, jclass) {
    return guarded(env, jobjectArray{}, [&] { return toJavaByteArrays(env, velmora_sim::issuedSecrets()); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(setOffline)(JNIEnv* env, jclass, jboolean offline) {
    guarded(env, [&] { velmora_sim::setOffline(offline == JNI_TRUE); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(setPresenceRateLimit)(JNIEnv* env, jclass, jint updates,
                                                                   jlong windowMillis) {
    guarded(env, [&] { velmora_sim::setPresenceRateLimit(updates, millis(windowMillis)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(advanceClock)(JNIEnv* env, jclass, jlong millisecondsOn) {
    guarded(env, [&] { velmora_sim::advanceClock(millis(millisecondsOn)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(networkDownFor)(JNIEnv* env, jclass, jlong durationMillis) {
    guarded(env, [&] { velmora_sim::networkDownFor(millis(durationMillis)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(setBlipLength)(JNIEnv* env, jclass, jlong lengthMillis) {
    guarded(env, [&] { velmora_sim::setBlipLength(millis(lengthMillis)); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(revokeAccessTokens)(JNIEnv* env, jclass) {
    guarded(env, [] { velmora_sim::revokeAccessTokens(); });
}

extern "C" JNIEXPORT jboolean JNICALL SIM_NATIVE(tokenRevoked)(JNIEnv* env, jclass, jstring token) {
    return guarded(env, jboolean{JNI_FALSE}, [&]() -> jboolean {
        return velmora_sim::tokenRevoked(utf8FromJava(env, token)) ? JNI_TRUE : JNI_FALSE;
    });
}

extern "C" JNIEXPORT jint JNICALL SIM_NATIVE(revokedGrants)(JNIEnv* env, jclass) {
    return guarded(env, jint{0}, [] { return velmora_sim::revokedGrants(); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(signalTokenExpiring)(JNIEnv* env, jclass) {
    guarded(env, [] { velmora_sim::signalTokenExpiring(); });
}

extern "C" JNIEXPORT jint JNICALL SIM_NATIVE(tokenExpirationCallbacks)(JNIEnv* env, jclass) {
    return guarded(env, jint{0}, [] { return velmora_sim::tokenExpirationCallbacks(); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(stickInReconnecting)(JNIEnv* env, jclass) {
    guarded(env, [] { velmora_sim::stickInReconnecting(); });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(setAsynchronous)(JNIEnv* env, jclass, jboolean on, jlong delayMillis) {
    guarded(env, [&] { velmora_sim::setAsynchronous(on == JNI_TRUE, millis(delayMillis)); });
}

extern "C" JNIEXPORT jobjectArray JNICALL SIM_NATIVE(journalOf0)(JNIEnv* env, jclass, jstring op) {
    return guarded(env, jobjectArray{}, [&] {
        std::vector<velmora_sim::Call> const calls = velmora_sim::journalOf(opNamed(env, op));
        LocalRef<jclass> const argsClass(env, env->FindClass("[[B"));
        throwIfPending(env);
        LocalRef<jobjectArray> journal(env,
                                       env->NewObjectArray(static_cast<jsize>(calls.size()), argsClass.get(), nullptr));
        throwIfPending(env);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            std::vector<std::string> args;
            for (auto const& [name, value] : calls[i].args) {
                args.insert(args.end(), {name, value});
            }
            LocalRef<jobjectArray> const entry(env, toJavaByteArrays(env, args));
            env->SetObjectArrayElement(journal.get(), static_cast<jsize>(i), entry.get());
            throwIfPending(env);
        }
        return journal.release();
    });
}

extern "C" JNIEXPORT void JNICALL SIM_NATIVE(clearJournal)(JNIEnv* env, jclass) {
    guarded(env, [] { velmora_sim::clearJournal(); });
}

extern "C" JNIEXPORT jobjectArray JNICALL SIM_NATIVE(lastActivity0)(JNIEnv* env, jclass) {
    return guarded(env, jobjectArray{}, [&]() -> jobjectArray {
        std::optional<velmora_sim::SubmittedActivity> const activity = velmora_sim::lastActivity();
        return activity ? toJavaByteArrays(env, activityFields(*activity)) : nullptr;
    });
}

extern "C" JNIEXPORT jint JNICALL SIM_NATIVE(liveClients)(JNIEnv* env, jclass) {
    return guarded(env, jint{0}, [] { return velmora_sim::liveClients(); });
}

extern "C" JNIEXPORT jint JNICALL SIM_NATIVE(queuedCallbacks)(JNIEnv* env, jclass) {
    return guarded(env, jint{0}, [] { return velmora_sim::queuedCallbacks(); });
}

extern "C" JNIEXPORT jint JNICALL SIM_NATIVE(unansweredAuthorizations)(JNIEnv* env, jclass) {
    return guarded(env, jint{0}, [] { return velmora_sim::unansweredAuthorizations(); });
}

extern "C" JNIEXPORT jint JNICALL SIM_NATIVE(heldCompletions)(JNIEnv* env, jclass, jstring op) {
    return guarded(env, jint{0}, [&] { return velmora_sim::heldCompletions(opNamed(env, op)); });
}

extern "C" JNIEXPORT jbyteArray JNICALL SIM_NATIVE(registeredLaunchCommand0)(JNIEnv* env, jclass) {
    return guarded(env, jbyteArray{}, [&]() -> jbyteArray {
        std::optional<std::string> const command = velmora_sim::registeredLaunchCommand();
        return command ? toJavaBytes(env, *command) : nullptr;
    });
}

extern "C" JNIEXPORT jlong JNICALL SIM_NATIVE(applicationId)(JNIEnv* env, jclass) {
    return guarded(env, jlong{0}, [] { return static_cast<jlong>(velmora_sim::applicationId()); });
}

extern "C" JNIEXPORT jint JNICALL SIM_NATIVE(status)(JNIEnv* env, jclass) {
    return guarded(env, jint{0}, [] { return static_cast<jint>(velmora_sim::status()); });
}

extern "C" JNIEXPORT jbooleanArray JNICALL SIM_NATIVE(refreshTextsWiped0)(JNIEnv* env, jclass) {
    return guarded(env, jbooleanArray{}, [&] {
        std::vector<bool> const wiped = velmora_sim::refreshTextsWiped();
        std::vector<jboolean> values;
        for (bool const each : wiped) {
            values.push_back(static_cast<jboolean>(each ? JNI_TRUE : JNI_FALSE));
        }
        LocalRef<jbooleanArray> array(env, env->NewBooleanArray(static_cast<jsize>(values.size())));
        throwIfPending(env);
        if (!values.empty()) {
            env->SetBooleanArrayRegion(array.get(), 0, static_cast<jsize>(values.size()), values.data());
            throwIfPending(env);
        }
        return array.release();
    });
}

extern "C" JNIEXPORT jobjectArray JNICALL SIM_NATIVE(contractBreaches0)(JNIEnv* env, jclass) {
    return guarded(env, jobjectArray{}, [&] { return toJavaByteArrays(env, velmora_sim::contractBreaches()); });
}
