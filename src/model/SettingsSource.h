#pragma once
// Read access to the user's persistent settings (the platform's own settings
// store in the program; a map in tests). Keeps the model free of any toolkit.

#include <optional>
#include <string>

class SettingsSource {
public:
    virtual ~SettingsSource() = default;
    // The text stored under section/key, nothing when it is not set.
    virtual std::optional<std::string> ReadText(const std::string& section, const std::string& key) const = 0;
};
