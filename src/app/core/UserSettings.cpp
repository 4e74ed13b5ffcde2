#include "app/core/UserSettings.h"

#include "foundation/FramedStream.h"
#include "foundation/Log.h"

namespace {

void SerializeOption(FramedStream& s, OptionValue& v)
{
    auto b = static_cast<std::uint8_t>(v);
    s % b;
    if (s.IsLoading())
        v = b == 1 ? OptionValue::Off : b == 2 ? OptionValue::On : OptionValue::Unset;
}

// A list or text cut on reading is said so; the file itself is rewritten cut
// at the next store.
void SerializeList(FramedStream& s, std::vector<std::string>& v, const char* field)
{
    if (s.TextList(v, UserSettings::MaxListEntries, UserSettings::MaxTextLength))
        LogAt(LOG_WARNING, std::string("UserSettings::Serialize: config.bin: ") + field + " cut to " +
                               std::to_string(v.size()) + " entries of at most " +
                               std::to_string(UserSettings::MaxTextLength) + " bytes");
}

void SerializeText(FramedStream& s, std::string& v, const char* field)
{
    if (s.Text(v, UserSettings::MaxTextLength))
        LogAt(LOG_WARNING, std::string("UserSettings::Serialize: config.bin: ") + field + " cut to " +
                               std::to_string(UserSettings::MaxTextLength) + " bytes");
}

} // namespace

void UserSettings::FixDefaultDeviceName()
{
    if (defaultDeviceName.empty() || defaultDeviceName.front() == ' ')
        defaultDeviceName = "DEVICE";
}

void UserSettings::Serialize(FramedStream& s)
{
    SerializeList(s, fileSelFolders, "file dialog folders");
    SerializeList(s, fileSelHistory, "file dialog history");
    SerializeOption(s, autoUpdate);
    SerializeOption(s, systemEditable);
    SerializeList(s, systemSlots, "system slots");
    SerializeText(s, defaultDeviceName, "default device name");
    SerializeOption(s, hideToolbar);
    SerializeText(s, scanFirstAddress, "first address of the range scan");
    SerializeText(s, scanLastAddress, "last address of the range scan");
    // Nothing sets it; it is written as 0 whatever it holds.
    bool worker = false;
    s % worker;
    SerializeText(s, changeIpAddress, "proposed device address");
    s % userCanEditSpeakerLibrary % userCanEditPresetLibrary % mergeSpecialParameters %
        informUpdateRequired % informDevicesSameName;
    std::int32_t level = debugLevel;
    s % level;
    debugLevel = level;
    s % liteMode;
    // The quick scan dialog keeps nothing.
    if (s.IsLoading())
        runInWorker = false;
    FixDefaultDeviceName();
}

bool UserSettings::LoadSettings(const std::filesystem::path& file)
{
    UserSettings read = *this;
    if (!LoadFramedFile(file, [&](FramedStream& s) { read.Serialize(s); }))
        return false;
    *this = std::move(read);
    return true;
}

bool UserSettings::StoreSettings(const std::filesystem::path& file, std::string* error) const
{
    UserSettings copy = *this;
    return StoreFramedFile(
        file, [&](FramedStream& s) { copy.Serialize(s); }, error);
}

void UserSettings::RememberFileFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    std::erase(fileSelFolders, folder);
    fileSelFolders.insert(fileSelFolders.begin(), folder);
    if (fileSelFolders.size() > RememberedFolders)
        fileSelFolders.resize(RememberedFolders);
}
