package com.example.game;

import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.SocialStatus;

/** The game's side of Discord: started once, pumped every frame, stopped at the end. */
public final class GameDiscord {
    private static final String LAUNCH_COMMAND = "mygame --from-discord";

    private final long applicationId;
    private String storedRefreshToken;  // stands for the game's encrypted store
    private SocialStatus status = SocialStatus.UNKNOWN;

    public GameDiscord(long applicationId, String storedRefreshToken) {
        this.applicationId = applicationId;
        this.storedRefreshToken = storedRefreshToken;
    }

    public boolean start() {
        boolean started = SocialSdkBackend.nativeInit(applicationId, LAUNCH_COMMAND, storedRefreshToken);
        status = SocialStatus.of(SocialSdkBackend.nativeSocialStatus());
        return started;
    }

    /** The player clicked Connect. */
    public boolean connect() {
        return SocialSdkBackend.nativeAuthorize();
    }

    /** Once a frame, from the game loop. */
    public void frame() {
        SocialSdkBackend.nativeRunCallbacks();
        status = SocialStatus.of(SocialSdkBackend.nativeSocialStatus());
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
        status = SocialStatus.of(SocialSdkBackend.nativeSocialStatus());
    }

    /** What the status line says, for the game's own text and its Connect button. */
    public SocialStatus status() {
        return status;
    }

    public String storedRefreshToken() {
        return storedRefreshToken;
    }
}
