#include "library/AutoRenameC.h"

#include "devices/CDeviceHandler.h"
#include "foundation/Log.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"
#include "system/DeviceSystem.h"

#include <algorithm>
#include <cstdint>

namespace {

// The name object every handler writes when it takes a name.
// Index digits beyond nine never help (no registry holds 10^9 devices) and
// would overflow the count of candidates.
constexpr int DIGITS_MAX = 9;

int KindOf(const CDeviceHandler& h)
{
    return h.IsRealDevice() ? AutoRenameC::KIND_REAL : AutoRenameC::KIND_VIRTUAL;
}

// The text of the name object up to its first zero byte; false when the
// device has no such object.
bool ReadNameObject(DeviceSystem& sys, int devId, std::string& out)
{
    std::vector<char> chars;
    if (!sys.GetDispatcher().GetValues<char>(static_cast<std::uint32_t>(devId),
                                             InternalObject::Key(InternalObject::NAME_COPY), chars))
        return false;
    const auto end = std::find(chars.begin(), chars.end(), '\0');
    out.assign(chars.begin(), end);
    return true;
}

// The first n bytes of text, shortened so no UTF-8 sequence is cut apart.
std::string Prefix(const std::string& text, std::size_t n)
{
    n = std::min(n, text.size());
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

} // namespace

AutoRenameC::AutoRenameC(DeviceSystem& main, const std::string& defaultDeviceName)
    : MainWindow(main), defaultDeviceName_(defaultDeviceName)
{
}

void AutoRenameC::Execute()
{
    if (!dialog_)
        return;
    Settings chosen = settings_;
    if (!dialog_(chosen))
        return;
    settings_ = chosen;
    AreDeviceNamesOk(false);
}

void AutoRenameC::AddPending(int devId)
{
    if (std::find(PendingDevids.begin(), PendingDevids.end(), devId) == PendingDevids.end())
        PendingDevids.push_back(devId);
}

bool AutoRenameC::Admits(int kind) const
{
    switch (settings_.mode) {
    case MODE_VIRTUAL_ONLY:
        return kind == KIND_VIRTUAL;
    case MODE_REAL_ONLY:
        return kind == KIND_REAL;
    default:
        return true;
    }
}

std::vector<AutoRenameC::NameEntry> AutoRenameC::ReadNames(int devId, int& askerKind)
{
    std::vector<NameEntry> names;
    askerKind = 0;
    for (int i = 0; i < MainWindow.GetDeviceCount(); ++i) {
        const CDeviceHandler& h = MainWindow.GetDevice(i);
        const int id = h.GetDevId();
        NameEntry e;
        if (ReadNameObject(MainWindow, id, e.name)) {
            e.devId = id;
            e.kind = KindOf(h);
            names.push_back(std::move(e));
        }
        if (id == devId)
            askerKind = KindOf(h);
    }
    return names;
}

bool AutoRenameC::IsFree(const std::vector<NameEntry>& names, const std::string& name, int devId, int askerKind) const
{
    if (name.empty())
        return false;
    for (const NameEntry& e : names) {
        if (e.name != name)
            continue;
        if (devId == 0)
            return false;
        if (e.devId == devId)
            continue;
        if (!settings_.ignore || e.kind == askerKind)
            return false;
    }
    return true;
}

bool AutoRenameC::IsNameUnique(const std::string& name, int devId)
{
    int askerKind = 0;
    const std::vector<NameEntry> names = ReadNames(devId, askerKind);
    return IsFree(names, name, devId, askerKind);
}

// The candidates below are checked against one reading of the names: nothing
// renames a device meanwhile, and a registry of many devices is read once,
// not once per candidate.

bool AutoRenameC::MakeUniqueName(std::string& name)
{
    int askerKind = 0;
    const std::vector<NameEntry> names = ReadNames(0, askerKind);
    for (int k = 0; k < FRESH_NAMES; ++k) {
        std::string candidate = defaultDeviceName_ + std::to_string(k);
        if (IsFree(names, candidate, 0, askerKind)) {
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

bool AutoRenameC::MakeIndexedName(std::string& name, int devId)
{
    int askerKind = 0;
    const std::vector<NameEntry> names = ReadNames(devId, askerKind);
    const std::size_t hash = name.find('#');
    int length = static_cast<int>(hash != std::string::npos ? hash : name.size());
    length = std::min(length, PREFIX_BYTES);
    // Each shorter prefix leaves room for one digit more; the empty prefix is
    // the last attempt.
    for (; length >= 0; --length) {
        const std::string prefix = Prefix(name, static_cast<std::size_t>(length)) + "#";
        const int digits = std::min(NAME_BYTES - 1 - length, DIGITS_MAX);
        std::int64_t end = 1;
        for (int d = 0; d < digits; ++d)
            end *= 10;
        // At most one candidate per device bearing a name is taken.
        end = std::min<std::int64_t>(end, static_cast<std::int64_t>(names.size()) + 1);
        for (std::int64_t k = 0; k < end; ++k) {
            std::string candidate = prefix + std::to_string(k);
            if (IsFree(names, candidate, devId, askerKind)) {
                name = std::move(candidate);
                return true;
            }
        }
    }
    return false;
}

bool AutoRenameC::AreDeviceNamesOk(bool checkOnly)
{
    PendingDevids.clear();
    int changes = 0;
    // Renaming changes no position in the registry; ids are taken per step
    // all the same, so a handler is always looked up where it is now.
    for (int i = 0; i < MainWindow.GetDeviceCount(); ++i) {
        CDeviceHandler& hi = MainWindow.GetDevice(i);
        if (!Admits(KindOf(hi)))
            continue;
        const int idI = hi.GetDevId();
        if (hi.GetInfo().UserName.empty()) {
            if (!checkOnly) {
                std::string fresh;
                if (MakeUniqueName(fresh)) {
                    MainWindow.SetDeviceName(idI, fresh);
                    ++changes;
                } else {
                    LogAt(LOG_WARNING, "AutoRenameC::AreDeviceNamesOk: no free name for device " + std::to_string(idI));
                }
                continue;
            }
            AddPending(idI);
        }
        for (int j = i + 1; j < MainWindow.GetDeviceCount(); ++j) {
            CDeviceHandler& hj = MainWindow.GetDevice(j);
            if (!Admits(KindOf(hj)))
                continue;
            if (settings_.ignore && hi.IsRealDevice() != hj.IsRealDevice())
                continue;
            // Both read now: a rename earlier in this run counts at once.
            if (hj.GetInfo().UserName != hi.GetInfo().UserName)
                continue;
            if (checkOnly) {
                AddPending(idI);
                continue;
            }
            const int idJ = hj.GetDevId();
            std::string renamed = hj.GetInfo().UserName;
            const bool made = settings_.keep ? MakeIndexedName(renamed, idJ) : MakeUniqueName(renamed);
            if (!made) {
                // Leaving the clash is better than giving the device an empty
                // or a taken name.
                LogAt(LOG_WARNING, "AutoRenameC::AreDeviceNamesOk: no free name for device " + std::to_string(idJ) +
                                       ", it keeps " + renamed);
                continue;
            }
            MainWindow.SetDeviceName(idJ, renamed);
            ++changes;
        }
    }
    lastChanges_ = changes;
    LogAt(LOG_INFO, "AutoRenameC::AreDeviceNamesOk: changes=" + std::to_string(changes));
    return PendingDevids.empty();
}
