package net.quorvane.Velmora.discord;

/** The game's way to Discord: the twelve natives of libvelmora_discord. */
public final class SocialSdkBackend {
    static {
        // The SDK first: Windows finds a DLL's imports in java.exe's folder,
        // not in the DLL's, but takes a DLL the process has loaded already.
        System.loadLibrary("discord_partner_sdk");
        System.loadLibrary("velmora_discord");
    }

    private SocialSdkBackend() {}

    public static native boolean nativeInit(long applicationId, String launchCommand, String savedRefreshToken);

    public static native void nativeRunCallbacks();

    public static native void nativeShutdown();

    public static native String nativeSocialStatus();

    public static native boolean nativeAuthorize();

    public static native String nativeTakeRefreshToken();

    public static native void nativeUpdatePresence(String details, String state, long startTimestamp,
            String largeImage, String largeText, String smallImage, String smallText, String partyId,
            int partySize, int partyMax, boolean partyPublic, String joinSecret);

    public static native void nativeClearPresence();

    public static native boolean nativeSendActivityInvite(String userId);

    public static native String nativePollInviteResult();

    public static native String nativePollJoinSecret();

    public static native String[] nativeGetFriends();
}
