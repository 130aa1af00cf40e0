package net.quorvane.Velmora.discord.stress;

import java.util.Random;
import net.quorvane.Velmora.discord.SocialSdkBackend;

/**
 * A game thread: any native but the pump and the lifecycle, at random, with
 * valid and invalid arguments. nativeInit is called only with ids it refuses,
 * so only the lifecycle threads change the client.
 */
final class GamePlayer implements Runnable {
    private final StressRun run;
    private final int index;
    private final Random random;

    GamePlayer(StressRun run, int index, long seed) {
        this.run = run;
        this.index = index;
        this.random = new Random(seed);
    }

    @Override
    public void run() {
        while (run.running()) {
            play();
            run.counted(index);
        }
    }

    private void play() {
        Invariants invariants = run.invariants;
        switch (random.nextInt(10)) {
            case 0 -> invariants.statusLine(SocialSdkBackend.nativeSocialStatus());
            case 1 -> SocialSdkBackend.nativeAuthorize();
            case 2 -> run.keepRefreshToken(SocialSdkBackend.nativeTakeRefreshToken());
            case 3 -> SocialSdkBackend.nativeUpdatePresence(RandomArguments.text(random), RandomArguments.text(random),
                    random.nextInt(3) - 1L, RandomArguments.text(random), RandomArguments.text(random),
                    RandomArguments.text(random), RandomArguments.text(random), RandomArguments.text(random),
                    random.nextInt(6) - 1, random.nextInt(6) - 1, random.nextBoolean(), RandomArguments.text(random));
            case 4 -> SocialSdkBackend.nativeClearPresence();
            case 5 -> SocialSdkBackend.nativeSendActivityInvite(RandomArguments.userId(random));
            case 6 -> {
                String outcome = SocialSdkBackend.nativePollInviteResult();
                if (outcome != null) {
                    invariants.inviteOutcome(outcome);
                }
            }
            case 7 -> {
                String secret = SocialSdkBackend.nativePollJoinSecret();
                if (secret != null) {
                    invariants.joinSecret(secret);
                }
            }
            case 8 -> invariants.friendRecords(SocialSdkBackend.nativeGetFriends());
            default -> {
                if (SocialSdkBackend.nativeInit(-random.nextInt(2), RandomArguments.text(random),
                        RandomArguments.text(random))) {
                    throw new AssertionError("nativeInit accepted an id that is not positive");
                }
            }
        }
    }
}
