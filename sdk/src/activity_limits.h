// The ranges Discord documents for an activity's fields.
#pragma once

#include "velmora_sim.h"

namespace velmora_sim {

// Whether every field that is set lies in its range; Discord refuses the
// whole activity with ValidationError otherwise.
bool withinDiscordLimits(SubmittedActivity const& activity);

}  // namespace velmora_sim
