package net.quorvane.Velmora.discord.testing;

/** Misuses JNI on purpose (see tests/jni/jni_check_canary.cpp); run with the misuse's name. */
public final class JniCheckCanary {
    static {
        System.loadLibrary("velmora_test_jni_canary");
    }

    private JniCheckCanary() {}

    static native void callWithExceptionPending();

    static native void exceedLocalCapacity();

    public static void main(String[] args) {
        switch (args[0]) {
            case "callWithExceptionPending" -> callWithExceptionPending();
            case "exceedLocalCapacity" -> exceedLocalCapacity();
            default -> throw new IllegalArgumentException(args[0]);
        }
    }
}
