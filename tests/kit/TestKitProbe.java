import net.quorvane.Velmora.discord.SocialSdkBackend;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Relationship;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.RelationshipType;

/** Signs in to the test kit's simulated Discord and lists a friend; exits 1 when a step fails. */
public final class TestKitProbe {
    private TestKitProbe() {}

    public static void main(String[] args) {
        SimulatedDiscord.reset();
        SimulatedDiscord.setRelationships(Relationship.of(42, RelationshipType.FRIEND).displayName("Alice"));
        boolean started = SocialSdkBackend.nativeInit(1276543210987654321L, "", null)
                && SocialSdkBackend.nativeAuthorize();
        for (int frames = 0; started && frames < 100 && !connected(); ++frames) {
            SocialSdkBackend.nativeRunCallbacks();
        }
        String status = SocialSdkBackend.nativeSocialStatus();
        String[] friends = SocialSdkBackend.nativeGetFriends();
        SocialSdkBackend.nativeShutdown();
        if (!started || friends.length != 1 || !friends[0].startsWith("42\tAlice\t")) {
            System.out.println("sign-in or friends list failed, status \"" + status + "\"");
            System.exit(1);
        }
        System.out.println("the test kit signed in to the simulated Discord and listed a friend");
    }

    private static boolean connected() {
        return "Connected to Discord".equals(SocialSdkBackend.nativeSocialStatus());
    }
}
