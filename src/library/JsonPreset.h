#pragma once
// FIR presets written by outside tools: a JSON text describing processing
// blocks, each of which may carry one FIR filter. The FIR import of the main
// window reads a file's text, parses it here and takes the coefficients of
// the first enabled FIR record.
//
// Keys that a block leaves out do not keep the defaults of a fresh record:
// they become the null of the field's type (empty text, the int null
// INT_MIN, false, and for the block gain the null double as a float, i.e.
// minus infinity), as peers that write these files expect of the reader.
//
// The text comes from outside: it is bounded in size and nesting before it is
// parsed, and a coefficient that is not a finite number rejects its record
// instead of turning into a tap.

#include <climits>
#include <string>
#include <string_view>
#include <vector>

struct JsonFir {
    bool Enable = false;
    int Latency = 0;
    float Gain = 1.0f; // not read from the file
    int SampleRate = 96000;
    std::vector<float> Coefs;
    // The file gave a coefficient that is no finite number (text, null, an
    // object, a value beyond float) or too many of them: Coefs is empty and the
    // record must not be used.
    bool Rejected = false;
};

struct JsonPresetBlock {
    std::string BlockName;
    std::string Section;
    int Channel = INT_MIN;
    float Gain = 1.0f;
    int SampleRate = 96000;
    std::vector<JsonFir> Firs; // at most one
};

class JsonPreset {
public:
    // Texts above this size are not parsed (a preset of a few thousand taps
    // is well below a megabyte).
    static constexpr size_t MaxTextBytes = 16u << 20;
    // Deeper nesting than this is refused before parsing.
    static constexpr int MaxDepth = 64;
    // Blocks beyond this count are not read.
    static constexpr size_t MaxBlocks = 1024;
    // A FIR record with more coefficients than this is rejected.
    static constexpr size_t MaxCoefs = 1u << 20;

    std::vector<JsonPresetBlock> Blocks;
    std::string DateTime;
    std::string Program;
    std::string ProgramVersion;
    std::string Title;

    // Appends the blocks the text describes. Always true: a text that is no
    // JSON, too large or too deep, or without a non-empty "preset" object
    // gives no blocks.
    bool Parse(std::string_view text);

    // Copies the first FIR record whose Enable is true into out and returns
    // true. False (out unchanged) when there is none, and when that first
    // enabled record was rejected: the importer then reports the file as
    // unreadable rather than quietly loading another block's filter.
    bool GetFirstEnabledFir(JsonFir& out) const;

    // Reads a whole preset file; false when it cannot be read or is larger
    // than MaxTextBytes (checked before anything is allocated).
    static bool ReadFile(const std::string& path, std::string& text);
};
