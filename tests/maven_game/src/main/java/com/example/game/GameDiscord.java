package com.example.game;

import net.quorvane.Velmora.discord.SocialSdkBackend;

/** The game's side of Discord: started once, pumped every frame, stopped at the end. */
public final class GameDiscord {
    private static final String LAUNCH_COMMAND = "mygame --from-discord";

    private final long applicationId;
    private String storedRefreshToken;  // stands for the game's encrypted store
    private String statusLine = "";

    public GameDiscord(long applicationId, String storedRefreshToken) {
        this.applicationId = applicationId;
        this.storedRefreshToken = storedRefreshToken;
    }

    public boolean start() {
        boolean started = SocialSdkBackend.nativeInit(applicationId, LAUNCH_COMMAND, storedRefreshToken);
        statusLine = SocialSdkBackend.nativeSocialStatus();
        return started;
    }

    /** The player clicked Connect. */
    public boolean connect() {
        return SocialSdkBackend.nativeAuthorize();
    }

    /** Once a frame, from the game loop. */
    public void frame() {
        SocialSdkBackend.nativeRunCallbacks();
        statusLine = SocialSdkBackend.nativeSocialStatus();
        String refreshToken = SocialSdkBackend.nativeTakeRefreshToken();
        if (refreshToken != null) {
            storedRefreshToken = refreshToken;
        }
    }

    /** Shows the player's game in Discord, with the time the play began. */
    public void showPlaying(String details, long startedAtMillis) {
        SocialSdkBackend.nativeUpdatePresence(details, "", startedAtMillis, "", "", "", "", "", 0, 0, false, "");
    }

    public void stop() {
        SocialSdkBackend.nativeShutdown();
        statusLine = SocialSdkBackend.nativeSocialStatus();
    }

    public String statusLine() {
        return statusLine;
    }

    public String storedRefreshToken() {
        return storedRefreshToken;
    }
}
