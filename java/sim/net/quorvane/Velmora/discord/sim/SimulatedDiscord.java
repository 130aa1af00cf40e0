package net.quorvane.Velmora.discord.sim;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.function.Function;

/**
 * Drives and inspects the simulated Discord behind libdiscord_partner_sdk.so,
 * for tests and demos; the game never loads it.
 *
 * <p>Operations are named as the simulator's {@code Op} enumerators
 * ("UpdateToken", "GetToken", ...); error types, statuses and severities are
 * the numbers of the SDK's enums. Texts the simulator hands back are decoded
 * as UTF-8, ill-formed bytes as U+FFFD; the {@code Bytes} forms return them
 * unchanged. Journal entries and secrets hold tokens: compare them, never
 * print them.
 *
 * <p>The SDK's numbers have names here: {@link ClientStatus},
 * {@link ClientError}, {@link ErrorType}, {@link RelationshipType},
 * {@link StatusType} and {@link LoggingSeverity}.
 *
 * <p>A client's connection moves one status a pump ({@link ClientStatus}),
 * each step reported to its status callback with a {@link ClientError} and a
 * detail, the gateway's close code 4004 for a token it does not take.
 * Connect decides its walk when called: with the network down, Connecting
 * then Disconnected/ConnectionFailed; with a revoked token, Connecting then
 * Disconnected/UnexpectedClose/4004; with a token Discord accepted,
 * Connecting, Connected, Ready; with none, Disconnected/ConnectionFailed. Disconnect walks Disconnecting then
 * Disconnected (None) from any status and leaves requests pending. Each of
 * them, and each failure below that moves a client, replaces the walk under
 * way; {@link #queueStatus} does not.
 *
 * <p>The simulator keeps a clock of its own, for the presence rate window and
 * a drop of the network: the steady clock plus every {@link #advanceClock}
 * so far, so a test reaches Discord's timed behaviour without waiting.
 * {@link #reset} does not rewind it. Durations are in milliseconds; a
 * negative one counts as 0.
 */
public final class SimulatedDiscord {
    static {
        // The simulated SDK first, as SocialSdkBackend loads the SDK.
        System.loadLibrary("discord_partner_sdk");
        System.loadLibrary("velmora_sim_jni");
    }

    private SimulatedDiscord() {}

    /**
     * The SDK's {@code Client::Status} numbers: what {@link #queueStatus},
     * {@link #forceStatus} and {@link #status()} take and give.
     */
    public static final class ClientStatus {
        public static final int DISCONNECTED = 0;
        public static final int CONNECTING = 1;
        public static final int CONNECTED = 2;
        /** Connected and signed in: presence, friends and invites work. */
        public static final int READY = 3;
        public static final int RECONNECTING = 4;
        public static final int DISCONNECTING = 5;
        public static final int HTTP_WAIT = 6;

        private ClientStatus() {}
    }

    /** The SDK's {@code Client::Error} numbers: the error {@link #queueStatus} delivers with a status. */
    public static final class ClientError {
        public static final int NONE = 0;
        public static final int CONNECTION_FAILED = 1;
        public static final int UNEXPECTED_CLOSE = 2;
        public static final int CONNECTION_CANCELED = 3;

        private ClientError() {}
    }

    /** The SDK's {@code ErrorType} numbers: what {@link Outcome#failure} fails with. */
    public static final class ErrorType {
        public static final int NONE = 0;
        public static final int NETWORK_ERROR = 1;
        public static final int HTTP_ERROR = 2;
        public static final int CLIENT_NOT_READY = 3;
        public static final int DISABLED = 4;
        /** How a dropped client's requests end, as if never answered. */
        public static final int CLIENT_DESTROYED = 5;
        /** A request whose inputs Discord refuses; trying again changes nothing. */
        public static final int VALIDATION_ERROR = 6;
        public static final int ABORTED = 7;
        public static final int AUTHORIZATION_FAILED = 8;
        public static final int RPC_ERROR = 9;

        private ErrorType() {}
    }

    /** The SDK's {@code RelationshipType} numbers: what {@link Relationship#of} takes. */
    public static final class RelationshipType {
        public static final int NONE = 0;
        /** The only type the library lists as a friend. */
        public static final int FRIEND = 1;
        public static final int BLOCKED = 2;
        public static final int PENDING_INCOMING = 3;
        public static final int PENDING_OUTGOING = 4;
        public static final int IMPLICIT = 5;
        public static final int SUGGESTION = 6;

        private RelationshipType() {}
    }

    /**
     * The SDK's {@code StatusType} numbers: what {@link Relationship#status}
     * takes, and the third field of a friend record.
     */
    public static final class StatusType {
        public static final int ONLINE = 0;
        public static final int OFFLINE = 1;
        public static final int BLOCKED = 2;
        public static final int IDLE = 3;
        public static final int DND = 4;
        public static final int INVISIBLE = 5;
        public static final int STREAMING = 6;
        public static final int UNKNOWN = 7;

        private StatusType() {}
    }

    /** The SDK's {@code LoggingSeverity} numbers: what {@link #emitLog} takes. */
    public static final class LoggingSeverity {
        public static final int VERBOSE = 1;
        public static final int INFO = 2;
        public static final int WARNING = 3;
        public static final int ERROR = 4;
        public static final int NONE = 5;

        private LoggingSeverity() {}
    }

    // ErrorType numbers the outcomes below use.
    private static final int NETWORK_ERROR = 1;
    private static final int HTTP_ERROR = 2;

    /** How the next completion of an operation turns out; see {@link #scriptOutcome}. */
    public static final class Outcome {
        private final int failWith;
        private final boolean emptyCode;
        private final boolean emptyAccessToken;
        private final boolean emptyRefreshToken;
        private final byte[] overrideText;
        private final boolean deliverAfterDrop;
        private final int httpStatus;
        private final boolean retryable;
        private final float retryAfterSeconds;
        private final String responseBody;
        private final boolean unanswered;

        private Outcome(int failWith, boolean emptyCode, boolean emptyAccessToken, boolean emptyRefreshToken,
                byte[] overrideText, boolean deliverAfterDrop, int httpStatus, boolean retryable,
                float retryAfterSeconds, String responseBody, boolean unanswered) {
            this.failWith = failWith;
            this.emptyCode = emptyCode;
            this.emptyAccessToken = emptyAccessToken;
            this.emptyRefreshToken = emptyRefreshToken;
            this.overrideText = overrideText;
            this.deliverAfterDrop = deliverAfterDrop;
            this.httpStatus = httpStatus;
            this.retryable = retryable;
            this.retryAfterSeconds = retryAfterSeconds;
            this.responseBody = responseBody;
            this.unanswered = unanswered;
        }

        /** The healthy result, to be changed by the methods below. */
        public static Outcome healthy() {
            return new Outcome(-1, false, false, false, null, false, 0, false, 0, "", false);
        }

        /** Failure with this ErrorType number, and no HTTP status. */
        public static Outcome failure(int errorType) {
            if (errorType < 0) {
                throw new IllegalArgumentException("error type " + errorType);
            }
            return new Outcome(errorType, false, false, false, null, false, 0, false, 0, "", false);
        }

        /** NetworkError (1): the player is offline. */
        public static Outcome offline() {
            return failure(NETWORK_ERROR);
        }

        /** HTTPError (2) with this status, retryable or not, with RetryAfter seconds (0 for none). */
        public static Outcome httpError(int status, boolean retryable, float retryAfterSeconds, String body) {
            return new Outcome(HTTP_ERROR, false, false, false, null, false, status, retryable,
                    retryAfterSeconds, Objects.requireNonNull(body), false);
        }

        /** HTTP 400 invalid_grant: Discord's refusal of a spent, revoked or unknown code or refresh token. */
        public static Outcome invalidGrant() {
            return httpError(400, false, 0, "{\"error\": \"invalid_grant\"}");
        }

        /** HTTP 429, retryable after this many seconds. */
        public static Outcome rateLimited(float retryAfterSeconds) {
            return httpError(429, true, retryAfterSeconds, "{\"message\": \"You are being rate limited.\"}");
        }

        /** An HTTP 5xx, retryable. */
        public static Outcome serverError(int status) {
            return httpError(status, true, 0, "");
        }

        /** Authorize: the player never answers (closed the browser) until AbortAuthorize ends it with Aborted. */
        public static Outcome unanswered() {
            return new Outcome(-1, false, false, false, null, false, 0, false, 0, "", true);
        }

        /** Authorize: success with an empty code. */
        public Outcome emptyCode() {
            return new Outcome(failWith, true, emptyAccessToken, emptyRefreshToken, overrideText, deliverAfterDrop,
                    httpStatus, retryable, retryAfterSeconds, responseBody, unanswered);
        }

        /** GetToken, RefreshToken: success with an empty access token. */
        public Outcome emptyAccessToken() {
            return new Outcome(failWith, emptyCode, true, emptyRefreshToken, overrideText, deliverAfterDrop,
                    httpStatus, retryable, retryAfterSeconds, responseBody, unanswered);
        }

        /** GetToken, RefreshToken: success with an empty refresh token. */
        public Outcome emptyRefreshToken() {
            return new Outcome(failWith, emptyCode, emptyAccessToken, true, overrideText, deliverAfterDrop,
                    httpStatus, retryable, retryAfterSeconds, responseBody, unanswered);
        }

        /** Authorize: the code has these bytes. GetToken, RefreshToken: the refresh token does. */
        public Outcome overrideText(byte[] bytes) {
            return new Outcome(failWith, emptyCode, emptyAccessToken, emptyRefreshToken, bytes.clone(),
                    deliverAfterDrop, httpStatus, retryable, retryAfterSeconds, responseBody, unanswered);
        }

        /**
         * The result arrives even when its client is dropped first, as from a
         * server that already answered; otherwise such a request ends with
         * ClientDestroyed (5) and Discord withdraws what it did for it.
         */
        public Outcome deliverAfterDrop() {
            return new Outcome(failWith, emptyCode, emptyAccessToken, emptyRefreshToken, overrideText, true,
                    httpStatus, retryable, retryAfterSeconds, responseBody, unanswered);
        }
    }

    /**
     * One entry of the relationships list. Names and avatar URLs are given as
     * a String (sent as standard UTF-8) or as raw bytes.
     */
    public static final class Relationship {
        private final long id;
        private final int type;
        private final boolean hasUser;
        private final boolean userValid;
        private final Object displayName;
        private final Object avatarUrl;
        private final int status;

        private Relationship(long id, int type, boolean hasUser, boolean userValid,
                Object displayName, Object avatarUrl, int status) {
            this.id = id;
            this.type = type;
            this.hasUser = hasUser;
            this.userValid = userValid;
            this.displayName = displayName;
            this.avatarUrl = avatarUrl;
            this.status = status;
        }

        /** A relationship of this RelationshipType number with a valid, nameless user. */
        public static Relationship of(long id, int type) {
            return new Relationship(id, type, true, true, "", "", 0);
        }

        /** The user's display name, sent as standard UTF-8. */
        public Relationship displayName(String name) {
            return withDisplayName(Objects.requireNonNull(name));
        }

        /** The user's display name as exactly these bytes, well-formed UTF-8 or not. */
        public Relationship displayName(byte[] name) {
            return withDisplayName(name.clone());
        }

        /** The user's avatar URL, sent as standard UTF-8. */
        public Relationship avatarUrl(String url) {
            return withAvatarUrl(Objects.requireNonNull(url));
        }

        /** The user's avatar URL as exactly these bytes, well-formed UTF-8 or not. */
        public Relationship avatarUrl(byte[] url) {
            return withAvatarUrl(url.clone());
        }

        /** The StatusType number the user's Status() answers. */
        public Relationship status(int statusType) {
            return new Relationship(id, type, hasUser, userValid, displayName, avatarUrl,
                    statusType);
        }

        /** User() answers nothing. */
        public Relationship withoutUser() {
            return new Relationship(id, type, false, userValid, displayName, avatarUrl, status);
        }

        /** User() answers a handle that tests false. */
        public Relationship invalidUser() {
            return new Relationship(id, type, hasUser, false, displayName, avatarUrl, status);
        }

        private Relationship withDisplayName(Object name) {
            return new Relationship(id, type, hasUser, userValid, name, avatarUrl, status);
        }

        private Relationship withAvatarUrl(Object url) {
            return new Relationship(id, type, hasUser, userValid, displayName, url, status);
        }
    }

    // --- scripting ---------------------------------------------------------

    /**
     * Back to a healthy, empty Discord: no scripts, no tokens (none revoked
     * either), the network up, Discord's presence rate limit, a blip length of
     * 30 s. Live clients stay registered with their callbacks, accepted token
     * and status, but none is stuck or reconnecting any more.
     */
    public static native void reset();

    /**
     * The next completion of op (Authorize, GetToken, RefreshToken, RevokeToken, UpdateToken,
     * UpdateRichPresence, SendActivityInvite). A failure uses up, issues and revokes nothing.
     */
    public static void scriptOutcome(String op, Outcome outcome) {
        scriptOutcome0(op, outcome.failWith, outcome.emptyCode, outcome.emptyAccessToken,
                outcome.emptyRefreshToken, outcome.overrideText, outcome.deliverAfterDrop, outcome.httpStatus,
                outcome.retryable, outcome.retryAfterSeconds, outcome.responseBody, outcome.unanswered);
    }

    /**
     * While offline, GetToken, RefreshToken, RevokeToken, UpdateRichPresence
     * and SendActivityInvite fail with NetworkError and Connect walks the client
     * to Disconnected; scripted outcomes still come first. Connected clients
     * stay connected: {@link #networkDownFor} is the drop they notice.
     */
    public static native void setOffline(boolean offline);

    /**
     * At most this many accepted UpdateRichPresence calls in any window of the
     * simulator's clock; one more is refused with HTTP 429, retryable,
     * RetryAfter the seconds until the oldest leaves the window. Refused
     * calls do not count. 0 updates: no limit. By default, and after
     * {@link #reset}, Discord's own limit: 5 updates per 20000 ms.
     */
    public static native void setPresenceRateLimit(int updates, long windowMillis);

    /** The simulator's clock moves on by this many milliseconds; what falls due happens at the next pump. */
    public static native void advanceClock(long millis);

    /**
     * The network is down from now for this many milliseconds, replacing a
     * drop under way; 0 brings it back now and drops nobody. Meanwhile
     * requests fail as while {@link #setOffline} and Connect walks to
     * Disconnected/ConnectionFailed. A client Connected or Ready now walks to
     * Reconnecting at the next pump; then, once its outcome is due (see
     * {@link #advanceClock}), back through Connected to Ready when the network
     * is back, if the drop is shorter than the blip length, or else to
     * Disconnected/ConnectionFailed once the blip length has passed. A
     * Connect under way and not yet Connected ends in
     * Disconnected/ConnectionFailed. A Disconnect under way, a client stuck in
     * Reconnecting and a Disconnected one are left alone.
     */
    public static native void networkDownFor(long millis);

    /**
     * How long, in milliseconds, the SDK reconnects by itself after the
     * network drops before it gives up; 30000 by default and after
     * {@link #reset}. A drop shorter than this is a blip.
     */
    public static native void setBlipLength(long millis);

    /**
     * Every access token issued so far stops working: UpdateToken with one
     * fails with AuthorizationFailed (8), a later Connect with one walks
     * Connecting then Disconnected/UnexpectedClose/4004, and each client
     * connected with one (any status but Disconnected and Disconnecting, or
     * a Connect under way) walks to Disconnected/UnexpectedClose/4004 at the
     * next pump, unless stuck in Reconnecting or disconnecting already.
     * Tokens issued later work. Besides, a refresh always revokes the access
     * token issued with the refresh token it spends; a client connected
     * with that one stays connected.
     */
    public static native void revokeAccessTokens();

    /**
     * Whether RevokeToken, how a game signs its player out, revoked the grant
     * this token (access or refresh, spent or not) belongs to; false for a
     * token Discord never issued. A grant is what one authorization's code exchange or one
     * {@link #mintRefreshToken} started, with every pair refreshed from it
     * since. Given any token of a grant that still works, RevokeToken ends
     * every token of it, rotated ones included: RefreshToken with one is
     * refused as {@link Outcome#invalidGrant}, UpdateToken fails with
     * AuthorizationFailed (8), Connect walks Connecting then
     * Disconnected/UnexpectedClose/4004, and a client connected with one walks
     * there at the next pump, as {@link #revokeAccessTokens} closes it. Other
     * grants keep working. A token that works no more, or never did, is
     * answered with success and revokes nothing, as OAuth2's token revocation
     * answers one. The revoke happens when asked and is answered at a later
     * pump; it needs Discord's servers, can be scripted, held and journaled as
     * "RevokeToken", and a failure revokes nothing. Its client dropped before
     * the answer, it ends with ClientDestroyed (5) and, unless
     * {@link Outcome#deliverAfterDrop}, never reached Discord: the grant
     * works again, though a connection it closed stays closed.
     */
    public static native boolean tokenRevoked(String token);

    /** How many grants RevokeToken revoked since the last {@link #reset}; see {@link #tokenRevoked}. */
    public static native int revokedGrants();

    /**
     * The newest client's token-expiration callback runs at the next pump,
     * as when the SDK finds its token near expiry: only if the client is not
     * Disconnected then, and once per UpdateToken call; a second signal
     * before the next UpdateToken does nothing.
     */
    public static native void signalTokenExpiring();

    /** How many token-expiration callbacks ran since the last {@link #reset}. */
    public static native int tokenExpirationCallbacks();

    /**
     * The newest client goes to Reconnecting at the next pump and stays there
     * whatever else happens (Connect, queueStatus, forceStatus, a drop, a
     * revocation), as SDKs before 1.10 could after a terminal close code,
     * until its Disconnect walks it Disconnecting then Disconnected (None);
     * Connect works normally after that.
     */
    public static native void stickInReconnecting();

    /**
     * The onCall-th call of op from now throws: a std::runtime_error with the
     * message when standardException, an int otherwise.
     */
    public static native void scriptFault(String op, int onCall, boolean standardException,
            String message);

    /** The onCall-th call of op from now throws a std::runtime_error. */
    public static void scriptFault(String op, int onCall) {
        scriptFault(op, onCall, true, "simulated failure");
    }

    /** Completions of op wait until {@link #releaseHeld}. */
    public static native void holdCompletions(String op);

    /** Queues the held completions of op in order and stops holding it. */
    public static native void releaseHeld(String op);

    /** The next call of op blocks inside the SDK, after it is journaled, until {@link #unblock}. */
    public static native void blockNextCall(String op);

    /** Whether a thread is blocked in op within the timeout. */
    public static native boolean waitUntilBlocked(String op, long timeoutMillis);

    /** Lets the thread blocked in op (see {@link #blockNextCall}) go on. */
    public static native void unblock(String op);

    /**
     * A status change (Client::Status, Client::Error numbers and the detail,
     * a close code for example) for the newest client, at the next pump;
     * dropped if that client is stuck in Reconnecting by then.
     */
    public static native void queueStatus(int status, int error, int detail);

    /** A status change with no error, for the newest client, at the next pump. */
    public static void queueStatus(int status) {
        queueStatus(status, 0, 0);
    }

    /** Sets the newest client's status without a callback, unless it is stuck in Reconnecting. */
    public static native void forceStatus(int status);

    /** A join secret for the newest client's join callback, at the next pump. */
    public static void queueJoinSecret(String secret) {
        queueJoinSecret0(Objects.requireNonNull(secret));
    }

    /** A join secret of exactly these bytes, well-formed or not. */
    public static void queueJoinSecret(byte[] secret) {
        queueJoinSecret0(secret.clone());
    }

    /** Calls every live client's log callbacks now, on this thread, with a LoggingSeverity number. */
    public static void emitLog(String message, int severity, boolean ignoreMinimum) {
        emitLog0(Objects.requireNonNull(message), severity, ignoreMinimum);
    }

    /** As {@link #emitLog(String, int, boolean)}, with a message of exactly these bytes. */
    public static void emitLog(byte[] message, int severity, boolean ignoreMinimum) {
        emitLog0(message.clone(), severity, ignoreMinimum);
    }

    /** What GetRelationships answers from now on, in this order. */
    public static void setRelationships(List<Relationship> relationships) {
        int count = relationships.size();
        long[] ids = new long[count];
        int[] types = new int[count];
        boolean[] hasUser = new boolean[count];
        boolean[] userValid = new boolean[count];
        Object[] displayNames = new Object[count];
        Object[] avatarUrls = new Object[count];
        int[] statuses = new int[count];
        for (int i = 0; i < count; ++i) {
            Relationship relationship = relationships.get(i);
            ids[i] = relationship.id;
            types[i] = relationship.type;
            hasUser[i] = relationship.hasUser;
            userValid[i] = relationship.userValid;
            displayNames[i] = relationship.displayName;
            avatarUrls[i] = relationship.avatarUrl;
            statuses[i] = relationship.status;
        }
        setRelationships0(ids, types, hasUser, userValid, displayNames, avatarUrls, statuses);
    }

    /** What GetRelationships answers from now on, in this order. */
    public static void setRelationships(Relationship... relationships) {
        setRelationships(Arrays.asList(relationships));
    }

    /** A refresh token as if saved by an earlier run, a grant of its own; RefreshToken accepts it once. */
    public static String mintRefreshToken() {
        return utf8(mintRefreshToken0());
    }

    /**
     * Every token, code and verifier issued since the last reset; those of a
     * withdrawn answer are not. Revoked tokens stay listed: they are secrets
     * all the same.
     */
    public static List<String> issuedSecrets() {
        return decodeAll(issuedSecrets0(), SimulatedDiscord::utf8);
    }

    /** Completions and Connect's steps arrive from a background thread after the delay. */
    public static native void setAsynchronous(boolean on, long delayMillis);

    // --- inspection --------------------------------------------------------

    /**
     * The arguments of each call of op, oldest first, by the binding's
     * parameter names: "applicationId", "code", "codeVerifier" and
     * "redirectUri" of GetToken, "applicationId" and "refreshToken" of
     * RefreshToken, "applicationId" and "token" of RevokeToken, "tokenType"
     * and "token" of UpdateToken, "userId" and "content" of
     * SendActivityInvite, and "details" of UpdateRichPresence when the
     * activity has them, for example. Numbers appear in decimal.
     */
    public static List<Map<String, String>> journal(String op) {
        return decodeAll(journalOf0(op), fields -> fieldMap(fields, SimulatedDiscord::utf8));
    }

    /** As {@link #journal}, with the arguments' bytes unchanged. */
    public static List<Map<String, byte[]>> journalBytes(String op) {
        return decodeAll(journalOf0(op), fields -> fieldMap(fields, bytes -> bytes));
    }

    /** Forgets the calls journaled so far, of every op. */
    public static native void clearJournal();

    /**
     * The last activity submitted, null when none or cleared (also by the
     * Ready of a client that set it before it was Ready). Only fields that
     * were set appear, under these names: "type", "supportedPlatforms",
     * "details", "state", "start", "largeImage", "largeText", "smallImage",
     * "smallText", "partyId", "partySize", "partyMax", "partyPrivacy" and
     * "joinSecret"; a group that was set appears as "timestamps", "assets",
     * "party" or "secrets", with the value "true"; numbers appear in decimal.
     */
    public static Map<String, String> lastActivity() {
        byte[][] fields = lastActivity0();
        return fields == null ? null : fieldMap(fields, SimulatedDiscord::utf8);
    }

    /** As {@link #lastActivity}, with the texts' bytes unchanged. */
    public static Map<String, byte[]> lastActivityBytes() {
        byte[][] fields = lastActivity0();
        return fields == null ? null : fieldMap(fields, bytes -> bytes);
    }

    /** How many clients exist: created and not yet destroyed. */
    public static native int liveClients();

    /** Callbacks the next pump would deliver; held or in-flight ones are not counted. */
    public static native int queuedCallbacks();

    /** Authorize calls waiting for a player who never answers, until an abort or their client's end. */
    public static native int unansweredAuthorizations();

    /** How many completions of op wait for {@link #releaseHeld}. */
    public static native int heldCompletions(String op);

    /** The newest client's launch command, null when it registered none. */
    public static String registeredLaunchCommand() {
        byte[] command = registeredLaunchCommand0();
        return command == null ? null : utf8(command);
    }

    /** The newest client's application id, 0 when none. */
    public static native long applicationId();

    /** The newest client's Client::Status number. */
    public static native int status();

    /** For each delivered refresh completion, whether the text lent to RefreshToken was wiped. */
    public static List<Boolean> refreshTextsWiped() {
        boolean[] wiped = refreshTextsWiped0();
        List<Boolean> answers = new ArrayList<>(wiped.length);
        for (boolean each : wiped) {
            answers.add(each);
        }
        return Collections.unmodifiableList(answers);
    }

    /**
     * One description per client destroyed inside its own callback, oldest
     * first, then one line if threads were ever inside the SDK at once.
     */
    public static String[] contractBreaches() {
        return decodeAll(contractBreaches0(), SimulatedDiscord::utf8).toArray(new String[0]);
    }

    // --- decoding ----------------------------------------------------------

    private static String utf8(byte[] bytes) {
        return new String(bytes, StandardCharsets.UTF_8);
    }

    private static <T, R> List<R> decodeAll(T[] items, Function<T, R> decode) {
        List<R> decoded = new ArrayList<>(items.length);
        for (T item : items) {
            decoded.add(decode.apply(item));
        }
        return Collections.unmodifiableList(decoded);
    }

    private static <V> Map<String, V> fieldMap(byte[][] namesAndValues, Function<byte[], V> value) {
        Map<String, V> fields = new LinkedHashMap<>();
        for (int i = 0; i + 1 < namesAndValues.length; i += 2) {
            fields.put(utf8(namesAndValues[i]), value.apply(namesAndValues[i + 1]));
        }
        return Collections.unmodifiableMap(fields);
    }

    private static native void scriptOutcome0(String op, int failWith, boolean emptyCode,
            boolean emptyAccessToken, boolean emptyRefreshToken, byte[] overrideText,
            boolean deliverAfterDrop, int httpStatus, boolean retryable, float retryAfterSeconds,
            String responseBody, boolean unanswered);

    private static native void queueJoinSecret0(Object secret);

    private static native void emitLog0(Object message, int severity, boolean ignoreMinimum);

    private static native void setRelationships0(long[] ids, int[] types, boolean[] hasUser,
            boolean[] userValid, Object[] displayNames, Object[] avatarUrls, int[] statuses);

    private static native byte[] mintRefreshToken0();

    private static native byte[][] issuedSecrets0();

    private static native byte[][][] journalOf0(String op);

    private static native byte[][] lastActivity0();

    private static native byte[] registeredLaunchCommand0();

    private static native boolean[] refreshTextsWiped0();

    private static native byte[][] contractBreaches0();
}
