// The text form of a fish behaviour file (see tools/fishai/README.md): every type, school,
// weight, speed, reaction and point as an editable line. Text and file convert both ways byte
// for byte.
#pragma once

#include "world/FishAI.h"

#include <string>
#include <string_view>

std::string BehaviourToText(const CFishAI::behaviourFile& file);
// Raises std::runtime_error naming the line of the first fault.
CFishAI::behaviourFile BehaviourFromText(std::string_view text);
