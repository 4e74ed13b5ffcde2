#pragma once
// Text form of a GLL configuration (".xglc") for loudspeaker simulation
// software.
//
// Every line is indented by four blanks per level and ends with one line
// feed; keys and text values are written in double quotes. Numbers never
// follow the process locale (the GUI sets the user's locale, whose decimal
// comma the simulation software would not read).

#include <string>
#include <string_view>

class GlcConfiguration;
class GlcBoxType;
class GlcInput;
class GlcElement;

// The whole file for one configuration. Only the level fields of the records
// change, so the same tree always gives the same text.
std::string GlcWriteHeader(GlcConfiguration& configuration);

// Writes the text of the configuration to `path` through a temporary file
// beside it, so that a failed save never leaves a half-written file over a
// good one. On failure returns false and sets `error` to a message naming the
// path.
bool GlcSaveFile(const std::string& path, GlcConfiguration& configuration, std::string& error);

// Record writers: each starts at the record's base level.
void GlcWriteElement(std::string& out, GlcBoxType& boxType);
void GlcWriteInput(std::string& out, GlcInput& input);
void GlcWriteLoudspeaker(std::string& out, GlcElement& element);

// Line writers.
std::string GlcWriteIndent(int level);
void GlcWriteString(std::string& out, int level, std::string_view key);
void GlcWriteString(std::string& out, int level, std::string_view key, std::string_view value);
void GlcWriteInt(std::string& out, int level, std::string_view key, int n);
void GlcWriteFloat(std::string& out, int level, std::string_view key, double x);  // two decimals
void GlcWriteFloat3(std::string& out, int level, std::string_view key, double x); // three decimals
void GlcWriteBool(std::string& out, int level, std::string_view key, bool b);
