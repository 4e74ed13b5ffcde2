#include "app/core/UserSettings.h"

#include "foundation/FramedStream.h"

namespace {

void SerializeOption(FramedStream& s, OptionValue& v)
{
    auto b = static_cast<std::uint8_t>(v);
    s % b;
    if (s.IsLoading())
        v = b == 1 ? OptionValue::Off : b == 2 ? OptionValue::On : OptionValue::Unset;
}

} // namespace

void UserSettings::FixDefaultDeviceName()
{
    if (defaultDeviceName.empty() || defaultDeviceName.front() == ' ')
        defaultDeviceName = "DEVICE";
}

void UserSettings::Serialize(FramedStream& s)
{
    s % fileSelFolders % fileSelHistory;
    SerializeOption(s, autoUpdate);
    SerializeOption(s, systemEditable);
    s % systemSlots % defaultDeviceName;
    SerializeOption(s, hideToolbar);
    s % scanFirstAddress % scanLastAddress;
    // Nothing sets it; it is written as 0 whatever it holds.
    bool worker = false;
    s % worker;
    s % changeIpAddress % userCanEditSpeakerLibrary % userCanEditPresetLibrary % mergeSpecialParameters %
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
