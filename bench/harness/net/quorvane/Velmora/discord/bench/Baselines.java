package net.quorvane.Velmora.discord.bench;

/**
 * The bench-only libvelmora_bench: the bare JNI floor the library is measured
 * against, the library's own toJavaUtf16 and jstrToUtf8 reached directly, and
 * the blanking of the SDK's log lines. Texts, records and the log line are
 * prepared once in native memory, so a timed call converts or blanks only.
 */
final class Baselines {
    static {
        System.loadLibrary("velmora_bench");
    }

    private Baselines() {}

    /** Does nothing: the price of a static native call. */
    static native void emptyNative();

    /** Returns null: the price of a static native call that answers a String. */
    static native String nullNative();

    /** Keeps a text as its UTF-8 bytes and its UTF-16 units; answers its index. */
    static native int prepareText(byte[] utf8, char[] units);

    /** The library's toJavaUtf16 of a prepared text's bytes. */
    static native String libraryToJavaUtf16(int text);

    /** Bare NewStringUTF of a prepared text's bytes. */
    static native String bareNewStringUtf(int text);

    /** Bare NewString of a prepared text's units. */
    static native String bareNewString(int text);

    /** The library's jstrToUtf8 of the text; answers its size in bytes. */
    static native int libraryJstrToUtf8(String text);

    /** The bytes the library's jstrToUtf8 makes of the text, to check them before timing. */
    static native byte[] libraryJstrToUtf8Bytes(String text);

    /**
     * The floor of jstrToUtf8: GetStringLength, GetStringUTFRegion into a
     * buffer and a std::string of it, nothing checked nor wiped; answers its size.
     */
    static native int bareRegionToString(String text);

    /** Bare GetStringUTFChars and ReleaseStringUTFChars of the text; answers its first byte. */
    static native int bareGetStringUtfChars(String text);

    /** Keeps these records as UTF-8 bytes, replacing any kept before; answers their count. */
    static native int prepareRecords(byte[][] records);

    /** A String[] of the kept records, built by the fastest bare path. */
    static native String[] bareStringArray();

    /**
     * The SDK reads nativeGetFriends makes of the signed-in client, their
     * answers dropped, then the same String[] as bareStringArray.
     */
    static native String[] sdkReadsAndBareStringArray();

    /**
     * Keeps the line as the SDK's log line, and fills the set of secrets the
     * line is blanked by as a long session does: every slot a token.
     */
    static native void prepareSdkLogLine(byte[] line);

    /**
     * What the library does to a forwarded SDK log line before it writes it,
     * on a copy of the line as the SDK hands it over; answers the copy's size.
     */
    static native int forwardSdkLogLine();

    /** The copy of the line alone, a memcpy into a buffer kept; answers its size. */
    static native int copySdkLogLine();

    /** The copy of the line as the last of the two calls above left it. */
    static native byte[] handedSdkLogLine();
}
