package net.quorvane.Velmora.demo;

import java.util.List;

/** One friend as nativeGetFriends lists it: "id TAB display name TAB status TAB avatar URL". */
record FriendRecord(String userId, String displayName, int status, String avatarUrl) {
    // The SDK's StatusType names, by number.
    private static final List<String> STATUS_NAMES =
            List.of("Online", "Offline", "Blocked", "Idle", "Dnd", "Invisible", "Streaming", "Unknown");

    static FriendRecord parse(String record) {
        // -1 keeps an empty avatar URL at the end.
        String[] fields = record.split("\t", -1);
        if (fields.length != 4) {
            throw new StepFailed("a friend record has " + fields.length + " fields instead of 4: " + record);
        }
        try {
            return new FriendRecord(fields[0], fields[1], Integer.parseInt(fields[2]), fields[3]);
        } catch (NumberFormatException notANumber) {
            throw new StepFailed("a friend record's status is not a number: " + record);
        }
    }

    String statusName() {
        return status >= 0 && status < STATUS_NAMES.size() ? STATUS_NAMES.get(status) : "Unknown (" + status + ")";
    }
}
