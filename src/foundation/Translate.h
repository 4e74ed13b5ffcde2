#pragma once
// The one lookup of user-visible texts. There is no catalogue yet, so every
// text comes back as written; a catalogue plugs in here.

#include <string>
#include <string_view>

std::string Tr(std::string_view text);
