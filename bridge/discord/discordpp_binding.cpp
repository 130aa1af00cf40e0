// The one translation unit that instantiates the SDK's C++ binding.
#define DISCORDPP_IMPLEMENTATION
#include "discordpp.h"
