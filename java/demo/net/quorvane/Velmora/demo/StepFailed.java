package net.quorvane.Velmora.demo;

/** A step that did not reach the state it expected; the demo ends with a non-zero exit. */
final class StepFailed extends RuntimeException {
    private static final long serialVersionUID = 1L;

    StepFailed(String message) {
        super(message);
    }
}
