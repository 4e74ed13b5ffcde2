#include "devices/CVorn44DeviceHandler.h"

#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

namespace {

using ObjectKey::Key;

} // namespace

CVorn44DeviceHandler::CVorn44DeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main)
    : CVorn24DeviceHandler(info, dispatcher, main, 4)
{
}

CVorn44DeviceHandler::~CVorn44DeviceHandler()
{
    StopCallbacks();
}

CVorn24DeviceHandler::ModeClipboard& CVorn44DeviceHandler::Clipboard() const
{
    // The four-input modules' packed words are not the two-input modules':
    // each class pastes only what a device of its own class copied.
    static ModeClipboard clipboard;
    return clipboard;
}

CVorn24DeviceHandler::LinkState CVorn44DeviceHandler::ReadLinks(uint32_t devId, uint32_t flags) const
{
    LinkState k;
    if (flags & (DF_STORE_ONLY | DF_NO_LINK))
        return k;
    GetObjectValueI32(devId, 61003, 10, k.first);
    GetObjectValueI32(devId, 61003, 11, k.second);
    return k;
}

void CVorn44DeviceHandler::MirrorInputLink(const LinkState& links, ObjectT<int>& object, uint32_t flags)
{
    if (links.first != 0) {
        if (flags & DF_DERIVED) {
            LogAt(LOG_WARNING, "CVorn24DeviceHandler::DeviceObjectCallback: ERROR not from device");
            return;
        }
        // A change of the first pair's classes ends here, copied or not.
        if (MirrorPair(50, 51, 100, 101, object))
            return;
    }
    if (links.second != 0) {
        if (flags & DF_DERIVED) {
            LogAt(LOG_WARNING, "VORN3DeviceHandler::DeviceObjectCallback: ERROR not from device");
            return;
        }
        MirrorPair(52, 53, 102, 103, object);
    }
}

void CVorn44DeviceHandler::StoreModuleValues(const std::vector<int>& values)
{
    static const int eight[] = {0, 1, 2, 3, 100, 101, 102, 103};
    static const int six[] = {0, 1, 100, 101, 102, 103};
    const size_t n = values.size();
    if (n >= 8) {
        for (size_t i = 0; i < 8; ++i)
            DeviceData_Change(Key(61004, eight[i]), values[i], 1);
    } else if (n == 6 || n == 7) {
        for (size_t i = 0; i < 6; ++i)
            DeviceData_Change(Key(61004, six[i]), values[i], 1);
    } else if (n == 4) {
        for (size_t i = 0; i < 4; ++i)
            DeviceData_Change(Key(61004, six[i]), values[i], 1);
    }
}

void CVorn44DeviceHandler::OnReadI32(int cls, int obj, const std::vector<int>& values)
{
    if (cls == 9) {
        const std::string text = IntsToString(values, 16);
        CVorn24DeviceHandler::OnReadI32(cls, obj, values);
        DeviceData_Change(Key(9, obj), text, 1);
        return;
    }
    if (cls == 5 && obj >= 100 && obj <= 103) {
        const int k = obj - 100;
        // The speaker of the channel, heard by the handler (channel library
        // name), and the device's own report under its key.
        DeviceData_Change(Key(5, 14 + k), values, 3);
        DeviceData_Change(Key(5, obj), values, 1);
        if (HasSpeakerSupport())
            ResetSpeakerChangeCount(k);
        return;
    }
    CVorn24DeviceHandler::OnReadI32(cls, obj, values);
}
