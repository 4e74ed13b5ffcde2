// What a device holds stays as it is unless the user changes it: connecting,
// Disconnect All and Reconnect All, closing the program and a restart with
// Add All write nothing that changes a value the device held, on every
// family of the sample installation; the line arrays' beam results reach the
// device only when the user changes the beam.
#include "ScreenHelpers.h"

#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"
#include "system/ui/DevicePanesWidget.h"

#include "MenuDriving.h"

#include <QTreeWidget>

#include <algorithm>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace program {
namespace heldvalues {

constexpr const char* kNet = "127.0.77.";

using HeldObjects = std::map<std::pair<int, int>, dspemu::ObjectValue>;

// The elements of an object's bytes as numbers, in the wire's data type.
std::vector<double> Elements(int type, const std::vector<std::uint8_t>& bytes)
{
    std::vector<double> out;
    const std::size_t size = type == ASP_TYPE_BYTE ? 1 : type == ASP_TYPE_WORD ? 2 : 4;
    for (std::size_t i = 0; i + size <= bytes.size(); i += size) {
        if (size == 1) {
            out.push_back(static_cast<signed char>(bytes[i]));
        } else if (size == 2) {
            out.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        } else {
            const std::uint32_t u = bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                                    (static_cast<std::uint32_t>(bytes[i + 3]) << 24);
            if (type == ASP_TYPE_FLOAT) {
                float f;
                std::memcpy(&f, &u, 4);
                out.push_back(f);
            } else {
                out.push_back(static_cast<std::int32_t>(u));
            }
        }
    }
    return out;
}

std::string Text(const std::vector<double>& v)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < v.size() && i < 6; ++i)
        s << (i ? "," : "") << v[i];
    if (v.size() > 6)
        s << ",... (" << v.size() << ")";
    return s.str();
}

// Writes the connect sequence makes whatever the device held: a request to
// report every value and the mark that a remote program is active. Neither is
// a setting of the show.
bool Prescribed(int cls, int obj)
{
    return (cls == 1 && obj == 100) || (cls == 6 && obj == 1);
}

class HeldValuesTest : public ProgramTest {
protected:
    // Every object of every device, as the devices hold them now.
    void TakeHeld()
    {
        held.clear();
        for (dspemu::EmuDevice* d : devices) {
            HeldObjects h;
            for (const auto& [cls, obj] : d->Objects().Keys())
                h[{cls, obj}] = *d->Objects().Get(cls, obj);
            held.push_back(std::move(h));
        }
    }

    // The writes device k received from entry `from` on that set an object
    // to something other than what it held, or name an object it does not
    // have: one line per object.
    std::vector<std::string> ChangingWrites(std::size_t k, std::size_t from = 0) const
    {
        std::map<std::pair<int, int>, std::string> found;
        const auto record = devices[k]->Record().Snapshot();
        for (std::size_t i = from; i < record.size(); ++i) {
            const dspemu::RecordedEntry& e = record[i];
            if (e.Command() != ASP_CMD_WRITE || Prescribed(e.cls, e.obj))
                continue;
            const std::pair<int, int> key{e.cls, e.obj};
            auto h = held[k].find(key);
            const std::string name = "(" + std::to_string(e.cls) + "," + std::to_string(e.obj) + ")";
            if (h == held[k].end()) {
                found.emplace(key, name + " which the device does not have");
                continue;
            }
            const std::vector<double> wrote = Elements(e.Type(), e.payload);
            std::vector<double> was = Elements(h->second.type, h->second.bytes);
            was.resize(std::min(was.size(), wrote.size()));
            if (wrote != was)
                found.emplace(key, name + " held " + Text(was) + ", written " + Text(wrote));
        }
        std::vector<std::string> out;
        for (auto& [key, line] : found)
            out.push_back(line);
        return out;
    }

    // Record sizes now, to look only at what comes after.
    std::vector<std::size_t> Marks() const
    {
        std::vector<std::size_t> marks;
        for (dspemu::EmuDevice* d : devices)
            marks.push_back(d->Record().Snapshot().size());
        return marks;
    }

    void ExpectNothingChanged(const std::string& when, const std::vector<std::size_t>& from = {})
    {
        for (std::size_t k = 0; k < devices.size(); ++k) {
            const std::vector<std::string> lines = ChangingWrites(k, from.empty() ? 0 : from[k]);
            std::string all;
            for (const std::string& l : lines)
                all += "\n  " + l;
            EXPECT_TRUE(lines.empty()) << addresses[k] << " (type " << types_[k] << ") " << when
                                       << " received writes that change what it held:" << all;
        }
    }

    // Every object holds what it held, but for the prescribed requests.
    void ExpectHoldingWhatItHeld()
    {
        for (std::size_t k = 0; k < devices.size(); ++k) {
            std::string changed;
            for (const auto& [key, value] : held[k])
                if (!Prescribed(key.first, key.second) &&
                    devices[k]->Objects().Get(key.first, key.second)->bytes != value.bytes)
                    changed += " (" + std::to_string(key.first) + "," + std::to_string(key.second) + ")";
            EXPECT_EQ(changed, "") << addresses[k] << " no longer holds its values of";
        }
    }

    // An entry of the device list's pop-up, chosen as the user chooses it.
    static void FromDeviceList(Orvilla3& w, const std::string& entry)
    {
        QTreeWidget* tree = w.GetDevicePanes() ? w.GetDevicePanes()->DeviceTree() : nullptr;
        ASSERT_NE(tree, nullptr);
        ChooseFromPopup([tree] { Q_EMIT tree->customContextMenuRequested(QPoint(5, 5)); }, EntryNamed(entry));
    }

    bool AllOnline(Orvilla3& w, bool online) const
    {
        for (const std::string& a : addresses)
            if (IsOnlineAt(w, a) != online)
                return false;
        return true;
    }

    // The four families, each holding values other than the object lists'
    // defaults on its faders, delays and output sums, as a device in use
    // does, and put in standby with its outputs off.
    void StartUsedDevices()
    {
        const auto specs = OneOfEachFamily(kNet);
        for (const EmuSpec& s : specs)
            types_.push_back(s.type);
        ASSERT_TRUE(StartDevices(specs, 0));
        for (dspemu::EmuDevice* d : devices) {
            d->Objects().SetInts(18, 1, {1});
            d->Objects().SetInts(10, 15, {0});
        }
        for (dspemu::EmuDevice* d : devices)
            for (int ch = 0; ch < 8; ++ch) {
                if (d->Objects().Get(26, 10 + 10 * ch))
                    d->Objects().SetInts(26, 10 + 10 * ch, {-60 - 20 * ch});
                if (d->Objects().Get(24, 14 + ch))
                    d->Objects().SetInts(24, 14 + ch, {100 + ch});
                // Outputs fed by input 1 alone.
                if (auto sum = d->Objects().Get(34, 10 + ch)) {
                    std::vector<std::uint8_t> one(sum->bytes.size(), 0);
                    one[0] = 1;
                    d->Objects().Write(34, 10 + ch, one.data(), one.size());
                }
            }
    }

    std::vector<HeldObjects> held;
    std::vector<int> types_;
};

TEST_F(HeldValuesTest, ConnectingReconnectingClosingAndRestartingChangeNothingTheDevicesHeld)
{
    StartUsedDevices();
    TakeHeld();
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        FromDeviceList(w, "Disconnect All");
        ASSERT_TRUE(WaitUntil([&] { return AllOnline(w, false); })) << "Disconnect All left devices online";
        FromDeviceList(w, "Reconnect All");
        ASSERT_TRUE(WaitUntil([&] { return AllOnline(w, true); })) << "Reconnect All left devices offline";
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
    });
    ExpectNothingChanged("after connect, Disconnect All, Reconnect All and close");
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
    });
    ExpectNothingChanged("after a restart and Add All");
    ExpectHoldingWhatItHeld();
}

// The user sets the element count of a line array's first array on its page:
// the count, the lengths and the element gains and delays reach the device.
// After a restart and Add All nothing of it is written back over.
TEST_F(HeldValuesTest, ABeamTheUserSetIsNotRewrittenAtTheNextStart)
{
    StartUsedDevices();
    struct Case {
        int type;
        int elements;
    };
    const Case cases[] = {{99, 6}, {125, 4}};
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        for (const Case& c : cases) {
            const std::size_t k = std::find(types_.begin(), types_.end(), c.type) - types_.begin();
            ASSERT_LT(k, devices.size());
            dspemu::EmuDevice& d = *devices[k];
            SCOPED_TRACE(addresses[k]);
            const int id = DeviceIdAt(w, d.Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CBase* count = Control(PageScreen(w, id), "Array 1 elements");
            ASSERT_NE(count, nullptr);
            const std::vector<std::int32_t> gains = d.Objects().GetInts(26, 10);
            TypeInto(count, QString::number(c.elements));
            EXPECT_TRUE(WaitUntil([&] {
                return d.Objects().GetInts(14, 16) == std::vector<std::int32_t>{c.elements} &&
                       d.Objects().GetInts(26, 10) != gains;
            })) << "the device holds "
                << d.Objects().GetInts(14, 16).front() << " elements";
        }
    });
    TakeHeld();
    const std::vector<std::size_t> marks = Marks();
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
    });
    ExpectNothingChanged("after a restart and Add All", marks);
    ExpectHoldingWhatItHeld();
}

} // namespace heldvalues
} // namespace program
