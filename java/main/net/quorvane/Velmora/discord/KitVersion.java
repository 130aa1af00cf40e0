package net.quorvane.Velmora.discord;

/**
 * What {@code java -jar velmora-discord-<version>.jar} prints: the kit's name
 * and version, as its jar's manifest gives them. Loads no library.
 */
final class KitVersion {
    private KitVersion() {}

    public static void main(String[] args) {
        Package kit = KitVersion.class.getPackage();
        System.out.println(kit.getImplementationTitle() + " " + kit.getImplementationVersion());
    }
}
