package net.quorvane.Velmora.discord;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord;
import net.quorvane.Velmora.discord.sim.SimulatedDiscord.Outcome;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * The simulator's sign-out controls as a game's Java test reaches them:
 * "RevokeToken" is an operation its scripts, holds and journal know, and
 * none of a signed-in player's tokens reads as revoked before a sign-out.
 * The revoke itself is told by the simulator's C++ tests.
 */
class SimulatedRevokeTest {
    @AfterEach
    void leaveNoState() {
        Road.leaveNoState();
    }

    @Test
    void revokeTokenIsAnOperationTheControlsKnow() {
        SimulatedDiscord.scriptOutcome("RevokeToken", Outcome.serverError(503));
        SimulatedDiscord.holdCompletions("RevokeToken");
        Road.signInInteractively();
        assertEquals(0, SimulatedDiscord.heldCompletions("RevokeToken"));
        assertTrue(SimulatedDiscord.journal("RevokeToken").isEmpty());
        SimulatedDiscord.releaseHeld("RevokeToken");
    }

    @Test
    void aSignedInPlayersTokensAreNotRevoked() {
        Road.signInInteractively();
        List<String> issued = SimulatedDiscord.issuedSecrets();
        assertFalse(issued.isEmpty());
        assertTrue(issued.stream().noneMatch(SimulatedDiscord::tokenRevoked));
        assertEquals(0, SimulatedDiscord.revokedGrants());
        assertFalse(SimulatedDiscord.tokenRevoked("not a token Discord issued"));
        assertThrows(NullPointerException.class, () -> SimulatedDiscord.tokenRevoked(null));
    }
}
