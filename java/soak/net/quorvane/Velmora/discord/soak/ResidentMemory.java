package net.quorvane.Velmora.discord.soak;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/** The process's resident memory, as the kernel counts it. */
final class ResidentMemory {
    private static final Path STATUS = Path.of("/proc/self/status");

    private ResidentMemory() {}

    /** VmRSS in kB. */
    static long kilobytes() {
        try {
            for (String line : Files.readAllLines(STATUS)) {
                if (line.startsWith("VmRSS:")) {
                    return Long.parseLong(line.substring("VmRSS:".length()).replace("kB", "").trim());
                }
            }
        } catch (IOException unreadable) {
            throw new IllegalStateException("cannot read " + STATUS, unreadable);
        }
        throw new IllegalStateException(STATUS + " has no VmRSS line");
    }

    /** VmRSS in kB once the Java heap has been collected, so that only native growth shows. */
    static long settledKilobytes() {
        System.gc();
        return kilobytes();
    }
}
