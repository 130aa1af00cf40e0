package net.quorvane.Velmora.discord.stress;

/**
 * A join secret that says in which client generation (see
 * {@link LifecycleGenerations}) it was queued and where it stands among all
 * queued secrets: "g&lt;generation&gt;:&lt;sequence&gt;".
 */
record JoinSecretTag(long generation, long sequence) {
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
