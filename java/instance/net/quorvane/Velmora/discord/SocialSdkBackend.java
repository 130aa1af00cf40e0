package net.quorvane.Velmora.discord;

/**
 * The same natives declared as instance methods, as a game may declare them;
 * the library never reads the receiver.
 */
@SuppressWarnings("restricted")  // JDK 22 and later flag System.loadLibrary under -Xlint:all
public final class SocialSdkBackend {
    static {
        // The SDK first: Windows finds a DLL's imports in java.exe's folder,
        // not in the DLL's, but takes a DLL the process has loaded already.
        System.loadLibrary("discord_partner_sdk");
        System.loadLibrary("velmora_discord");
    }

    public native boolean nativeInit(long applicationId, String launchCommand, String savedRefreshToken);

    public native void nativeRunCallbacks();

    public native void nativeShutdown();

    public native String nativeSocialStatus();

    public native boolean nativeAuthorize();

    public native String nativeTakeRefreshToken();

    public native void nativeUpdatePresence(String details, String state, long startTimestamp, String largeImage,
            String largeText, String smallImage, String smallText, String partyId, int partySize, int partyMax,
            boolean partyPublic, String joinSecret);

    public native void nativeClearPresence();

    public native boolean nativeSendActivityInvite(String userId);

    public native String nativePollInviteResult();

    public native String nativePollJoinSecret();

    public native String[] nativeGetFriends();
}
