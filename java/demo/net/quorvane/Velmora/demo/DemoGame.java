package net.quorvane.Velmora.demo;

import net.quorvane.Velmora.discord.SocialSdkBackend;

/** A stand-in game: loads the library and shows its status line. */
public final class DemoGame {
    private DemoGame() {}

    public static void main(String[] args) {
        System.out.println(SocialSdkBackend.nativeSocialStatus());
    }
}
