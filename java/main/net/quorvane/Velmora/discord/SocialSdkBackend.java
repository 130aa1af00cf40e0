package net.quorvane.Velmora.discord;

/**
 * The game's way to Discord: the natives of libvelmora_discord, the twelve
 * and {@link #nativeSignOut()}.
 *
 * <p>No native waits for Discord. What needs Discord finishes later, inside
 * {@link #nativeRunCallbacks()}, and the game learns the outcome by polling.
 * Every frame the game calls {@code nativeRunCallbacks()}, then
 * {@link #nativeSocialStatus()} (to show it), {@link #nativeTakeRefreshToken()}
 * (to store it), {@link #nativePollInviteResult()} and
 * {@link #nativePollJoinSecret()}; the other natives it calls when the player
 * does something. Any thread may call any native at any time, also
 * concurrently; the SDK's callbacks run on the thread that pumps. A null
 * {@code String} argument counts as an empty text. Without a client (before
 * {@link #nativeInit}, after {@link #nativeShutdown()}) the natives that need
 * one do nothing and return false, an empty array or nothing.
 *
 * <p>Loading the class loads {@code discord_partner_sdk} and then
 * {@code velmora_discord} from {@code java.library.path}; on JDK 22 and later
 * start the JVM with {@code --enable-native-access=} this class's module
 * ({@code ALL-UNNAMED} on the class path).
 */
@SuppressWarnings("restricted")  // JDK 22 and later flag System.loadLibrary under -Xlint:all
public final class SocialSdkBackend {
    static {
        // The SDK first: Windows finds a DLL's imports in java.exe's folder,
        // not in the DLL's, but takes a DLL the process has loaded already.
        System.loadLibrary("discord_partner_sdk");
        System.loadLibrary("velmora_discord");
    }

    private SocialSdkBackend() {}

    /**
     * Starts Discord's client for the application, dropping any earlier one.
     *
     * <p>With a saved refresh token the client restores the session by
     * itself: the status line reads "Restoring encrypted Discord session",
     * then, from later pumps, "Connecting to Discord" and "Connected to
     * Discord". Without one it reads "Discord authorization required" until
     * the player's click calls {@link #nativeAuthorize()}. The invite outcome
     * and the join secrets are emptied and the presence forgotten; a refresh
     * token not yet taken stays for {@link #nativeTakeRefreshToken()}.
     *
     * @param applicationId the application's id in Discord's developer portal
     * @param launchCommand how Discord starts the game when the player joins a
     *     friend from Discord; registered when not empty
     * @param savedRefreshToken the refresh token the game stored last time; one
     *     of other than 16 to 4096 bytes of UTF-8, null included, counts as none
     * @return true when the client started; false, with nothing changed, for an
     *     application id of 0 or less or when the virtual machine could not hand
     *     over a string (its exception stays pending), and false when the
     *     set-up failed (a diagnostic line on the standard error stream says why)
     */
    public static native boolean nativeInit(long applicationId, String launchCommand, String savedRefreshToken);

    /**
     * Runs the SDK's callback pump once, on the calling thread: Discord's
     * answers, status changes and join secrets arrive here, and so do the
     * retries the library has waiting. Call it every frame, also while the
     * status line reads "Discord unreachable; retrying", and poll the other
     * natives after it.
     */
    public static native void nativeRunCallbacks();

    /**
     * Stops the client, if any: clears the presence, runs the pump once more
     * and empties the invite outcome and the join secrets. The stopped
     * client's late results change nothing but a refresh token they carry,
     * which stays for {@link #nativeTakeRefreshToken()}. Safe in any state,
     * also twice; call it when the game quits.
     */
    public static native void nativeShutdown();

    /**
     * The status line for the game's interface, such as "Connected to
     * Discord"; the README lists every text and when it shows. Never holds a
     * token, code or verifier. Poll it every frame; it never enters the SDK.
     * {@link SocialStatus#of(String)} gives its constant, for a game that
     * shows its own texts or acts on what the line says.
     *
     * @return the current status line, never null
     */
    public static native String nativeSocialStatus();

    /**
     * Starts the interactive sign-in when the player clicks Connect: Discord
     * asks the player ("Opening Discord authorization"), and once the player
     * approved the code is exchanged and the client connects, from later
     * pumps. A player who closed Discord's window never answers, and the line
     * stays at "Opening Discord authorization": keep Connect clickable, as the
     * next call aborts the attempt still waiting and starts afresh.
     * {@link SocialStatus#offersConnect()} tells when to offer Connect.
     *
     * @return true when the sign-in started; false when there is no client, the
     *     client is connected already (unless the status line asks the player
     *     to authorize again), or a restore, code exchange or token update is
     *     under way (retries included)
     */
    public static native boolean nativeAuthorize();

    /**
     * The newest refresh token Discord issued, once: store it (encrypted, or
     * readable by the player's account only) in place of the stored one, and
     * hand it to {@link #nativeInit} at the next start. Poll it every frame;
     * it never enters the SDK. Never show or log it.
     *
     * @return the new refresh token, or null when none arrived since the last call
     */
    public static native String nativeTakeRefreshToken();

    /**
     * Replaces the player's activity (Playing, on desktop) with as much of it
     * as Discord accepts; texts are cut or left out to Discord's lengths, as
     * the README tells. The library sends it each time the client becomes
     * ready again, so the game may call it right after {@link #nativeInit}.
     * Requests go to Discord in the order made; the newest one waiting
     * replaces older waiting ones.
     *
     * @param details the first line, 2 to 128 characters, or empty for none
     * @param state the second line, 2 to 128 characters, or empty for none
     * @param startTimestamp when the play began, in milliseconds since the Unix
     *     epoch ({@code System.currentTimeMillis()}), passed on unchanged (Discord
     *     takes a value too small for milliseconds as seconds); 0 for none
     * @param largeImage the large image's asset key, or empty for none
     * @param largeText the large image's tooltip, 2 to 128 characters, or empty
     * @param smallImage the small image's asset key, or empty for none
     * @param smallText the small image's tooltip, 2 to 128 characters, or empty
     * @param partyId the party's id, 2 to 128 characters; empty for no party
     * @param partySize the players in the party, at least 1 with a party
     * @param partyMax the party's room, at least {@code partySize}; 0 for no maximum
     * @param partyPublic whether the party's privacy is Public rather than Private
     * @param joinSecret what a friend's game gets to join this one, 2 to 128
     *     characters; a party with room for another person and a join secret
     *     make the activity joinable, as an invite needs
     */
    public static native void nativeUpdatePresence(String details, String state, long startTimestamp,
            String largeImage, String largeText, String smallImage, String smallText, String partyId,
            int partySize, int partyMax, boolean partyPublic, String joinSecret);

    /** Removes the player's activity from Discord. */
    public static native void nativeClearPresence();

    /**
     * Invites a friend into the joinable activity the game shows; goes once
     * the presence requests still under way have answered. Poll
     * {@link #nativePollInviteResult()} for the outcome.
     *
     * @param userId the friend's Discord user id, the first field of a record of
     *     {@link #nativeGetFriends()}
     * @return true when the invite goes to Discord; false, with no outcome to
     *     poll, when the client is not connected or the id is not 1 to 20 decimal
     *     digits of a non-zero unsigned 64-bit number
     */
    public static native boolean nativeSendActivityInvite(String userId);

    /**
     * The outcome of the last invite, once: "Discord sent the activity invite"
     * or "Discord rejected the invite; check friendship and game joinability".
     * Poll it every frame; it never enters the SDK. {@link InviteOutcome#of(String)}
     * gives its constant.
     *
     * @return the outcome, or null when none arrived since the last call
     */
    public static native String nativePollInviteResult();

    /**
     * The oldest join secret Discord delivered when the player joined a
     * friend's game from Discord; the game then joins the game the secret
     * names. Poll it every frame; it never enters the SDK.
     *
     * @return the join secret, or null when the queue is empty
     */
    public static native String nativePollJoinSecret();

    /**
     * The player's Discord friends, in Discord's order, at most 2000. Each
     * record is "user id, display name, status, avatar URL" joined by single
     * tabs; the status is a number, 0 Online to 7 Unknown. Read it when the
     * game shows the list, not every frame.
     *
     * @return the friend records; empty when the client is not connected
     */
    public static native String[] nativeGetFriends();

    /**
     * Signs the player out of Discord in the game, as a settings button
     * "Disconnect Discord" does: at once the library forgets the sign-in (its
     * refresh token wiped, an authorization still waiting aborted), clears the
     * presence at Discord, disconnects the client, and the status line reads
     * "Discord authorization required", so that {@link #nativeAuthorize()}
     * starts a fresh sign-in. From later pumps it revokes the player's grant
     * at Discord, which ends every access and refresh token of it: the refresh
     * token the game stored will not restore a session again, so delete it.
     * A refresh or code exchange that answers after the sign-out hands no
     * token to the game; its tokens are revoked too.
     *
     * <p>Beyond the twelve natives: a game that declares this class itself may
     * leave it out and loses nothing else.
     *
     * @return true when there was a sign-in to sign out of (signed in, or a
     *     sign-in or restore under way); false, with nothing changed, without
     *     a client or with nothing to sign out of
     */
    public static native boolean nativeSignOut();
}
