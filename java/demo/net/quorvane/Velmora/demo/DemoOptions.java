package net.quorvane.Velmora.demo;

/** The command line: which scenario to run (null for all) and the frame tick. */
record DemoOptions(String scenario, long tickMillis, boolean help) {
    static final long DEFAULT_TICK_MILLIS = 16;
    private static final long LONGEST_TICK_MILLIS = 5000;

    static final String USAGE = "usage: velmora-demo [--scenario <name>] [--tick-ms <1.." + LONGEST_TICK_MILLIS
            + ">] [--help]";

    /** Thrown for a command line the demo does not understand. */
    static final class Invalid extends Exception {
        private static final long serialVersionUID = 1L;

        Invalid(String message) {
            super(message);
        }
    }

    static DemoOptions parse(String[] args) throws Invalid {
        String scenario = null;
        long tickMillis = DEFAULT_TICK_MILLIS;
        for (int i = 0; i < args.length; ++i) {
            switch (args[i]) {
                case "--scenario" -> scenario = valueOf(args, ++i);
                case "--tick-ms" -> tickMillis = tickMillis(valueOf(args, ++i));
                case "--help", "-h" -> {
                    return new DemoOptions(null, DEFAULT_TICK_MILLIS, true);
                }
                default -> throw new Invalid("unknown option " + args[i]);
            }
        }
        return new DemoOptions(scenario, tickMillis, false);
    }

    private static String valueOf(String[] args, int index) throws Invalid {
        if (index >= args.length) {
            throw new Invalid(args[index - 1] + " needs a value");
        }
        return args[index];
    }

    private static long tickMillis(String text) throws Invalid {
        try {
            long millis = Long.parseLong(text);
            if (millis >= 1 && millis <= LONGEST_TICK_MILLIS) {
                return millis;
            }
        } catch (NumberFormatException notANumber) {
            // reported below, like a number out of range
        }
        throw new Invalid("--tick-ms takes a whole number of milliseconds from 1 to " + LONGEST_TICK_MILLIS);
    }
}
