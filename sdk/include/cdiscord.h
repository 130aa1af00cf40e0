/* Stand-in for the Discord Social SDK's C interface, limited to what the
   stand-in's libdiscord_partner_sdk.so defines. As in the published SDK,
   discordpp.h includes it and the C functions have C linkage. */
#ifndef VELMORA_STAND_IN_CDISCORD_H
#define VELMORA_STAND_IN_CDISCORD_H

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the callbacks that are due, on the calling thread. */
void Discord_RunCallbacks(void);

#ifdef __cplusplus
}
#endif

#endif
