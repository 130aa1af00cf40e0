package net.quorvane.Velmora.discord.stress;

import java.util.Set;

/** The fifteen texts the status line may hold, and the two invite outcomes. */
final class StatusTexts {
    static final Set<String> STATUS_LINES = Set.of(
            "Not signed in to Discord",
            "Discord authorization required",
            "Restoring encrypted Discord session",
            "Connected to Discord",
            "Reconnecting to Discord",
            "Discord disconnected: click Connect",
            "Opening Discord authorization",
            "Discord authorization could not start",
            "Discord authorization cancelled or failed",
            "Exchanging Discord authorization code",
            "Discord token exchange failed; check public-client settings",
            "Saved Discord session expired; authorize Discord again",
            "Connecting to Discord",
            "Discord token update failed",
            "Discord unreachable; retrying");

    static final Set<String> INVITE_OUTCOMES = Set.of(
            "Discord sent the activity invite",
            "Discord rejected the invite; check friendship and game joinability");

    private StatusTexts() {}
}
