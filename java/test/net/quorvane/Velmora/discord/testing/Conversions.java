package net.quorvane.Velmora.discord.testing;

/** The library's string conversions, through the test-only libvelmora_test_conversions. */
public final class Conversions {
    static {
        System.loadLibrary("velmora_test_conversions");
    }

    private Conversions() {}

    /** The string toJavaUtf16 makes from these bytes. */
    public static native String toJavaUtf16(byte[] utf8);

    /** The bytes jstrToUtf8 reads from this string (null allowed). */
    public static native byte[] jstrToUtf8(String text);
}
