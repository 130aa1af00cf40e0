import net.quorvane.Velmora.discord.SocialSdkBackend;

/** Starts and stops a client through an installed kit's library and SDK; exits 1 when a step fails. */
public final class KitProbe {
    private KitProbe() {}

    static void expectStatus(String expected) {
        String status = SocialSdkBackend.nativeSocialStatus();
        if (!expected.equals(status)) {
            System.out.println("status \"" + status + "\", expected \"" + expected + "\"");
            System.exit(1);
        }
    }

    public static void main(String[] args) {
        expectStatus("Not signed in to Discord");
        if (!SocialSdkBackend.nativeInit(1276543210987654321L, "", null)) {
            System.out.println("nativeInit failed");
            System.exit(1);
        }
        expectStatus("Discord authorization required");
        SocialSdkBackend.nativeShutdown();
        expectStatus("Not signed in to Discord");
        System.out.println("the kit's library started and stopped a client");
    }
}
