/* cdiscord.h is a C header: it compiles as C, on its own. */
#include "cdiscord.h"

void (*const velmora_pump_from_c)(void) = Discord_RunCallbacks;
