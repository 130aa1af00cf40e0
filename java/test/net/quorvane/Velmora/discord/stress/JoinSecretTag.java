package net.quorvane.Velmora.discord.stress;

/**
 * A join secret that says in which client generation it was queued and
 * where it stands among all queued secrets: "g&lt;generation&gt;:&lt;sequence&gt;".
 *
 * <p>Client generations count the edges of the lifecycle: every nativeInit and
 * nativeShutdown moves the generation on when it begins and again when it
 * ends. An even generation is a stretch in which one client (or none) stays
 * published and only the game's pump runs; an odd one has a lifecycle call in
 * progress, whose nativeShutdown runs the pump a second time, concurrently,
 * and so may deliver one client's secrets out of the SDK's order.
 */
record JoinSecretTag(long generation, long sequence) {
    static boolean isSteady(long generation) {
        return generation % 2 == 0;
    }

    String text() {
        return "g" + generation + ":" + sequence;
    }

    /** The tag a secret carries, or null when it is not one. */
    static JoinSecretTag parse(String text) {
        int colon = text.indexOf(':');
        if (!text.startsWith("g") || colon < 0) {
            return null;
        }
        try {
            return new JoinSecretTag(Long.parseLong(text.substring(1, colon)),
                    Long.parseLong(text.substring(colon + 1)));
        } catch (NumberFormatException notATag) {
            return null;
        }
    }
}
