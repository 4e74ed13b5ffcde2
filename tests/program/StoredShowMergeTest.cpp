// A show stored from the modules that keep loudspeaker settings, sent again
// onto factory-fresh devices: every value the user set on the page is in the
// device afterwards, and nothing arrives that neither the user nor the file
// asked for (no preset or speaker reload, no amplifier defaults).
#include "ScreenHelpers.h"

#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"

#include <QAbstractButton>

#include <map>
#include <optional>
#include <set>

namespace program {
namespace {

struct Held {
    int cls, obj;
};

class StoredShowMergeTest : public ProgramTest, public ::testing::WithParamInterface<int> {
protected:
    StoredShowMergeTest() { AnswerSystemFileQuestions("show.dsy"); }

    static int First(dspemu::EmuDevice& d, int cls, int obj)
    {
        const auto v = d.Objects().GetInts(cls, obj);
        return v.empty() ? INT32_MIN : v[0];
    }
    // The first element of an object's bytes, as the wire carries it.
    static int FirstOf(const std::vector<std::uint8_t>& b)
    {
        if (b.size() < 4)
            return b.empty() ? 0 : b[0];
        return static_cast<int>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                std::uint32_t(b[3]) << 24);
    }
    // Every object the device holds, as its bytes.
    static std::map<std::pair<int, int>, std::vector<std::uint8_t>> Everything(dspemu::EmuDevice& d)
    {
        std::map<std::pair<int, int>, std::vector<std::uint8_t>> out;
        for (const auto& k : d.Objects().Keys())
            if (std::optional<dspemu::ObjectValue> v = d.Objects().Get(k.first, k.second))
                out[k] = v->bytes;
        return out;
    }
};

TEST_P(StoredShowMergeTest, TheStoredShowReachesAFactoryFreshDeviceWholeAndNothingElseIsWritten)
{
    const std::string at = "127.0.74.3";
    ASSERT_TRUE(StartDevices({{at, GetParam()}}));
    dspemu::EmuDevice& dev = *devices[0];
    // The loudspeaker processing the user sets on the page: fader, equaliser
    // band gain, delay; and a mute beside it.
    // (80, 10): a gain typed into a band that was off switches it on.
    const std::vector<Held> show = {{26, 10}, {80, 12}, {80, 10}, {24, 14}, {22, 14}};
    std::map<std::pair<int, int>, int> set;
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const int id = DeviceIdAt(w, at);
        CFactory* page = PageScreen(w, id);
        ASSERT_NE(page, nullptr);
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        CBase* fader = Control(page, "Out 1 gain");
        CBase* eq = Control(page, "Out 1 EQ 1 gain");
        CBase* delay = Control(page, "Out 1 delay");
        CBase* mute = Control(page, "Out 1 mute");
        ASSERT_TRUE(fader && eq && delay && mute);
        const int gain = First(dev, 26, 10);
        fader->GetCtrl()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(fader->GetCtrl(), Qt::Key_Up);
        TypeInto(eq, "-4.5");
        TypeInto(delay, "2");
        qobject_cast<QAbstractButton*>(mute->GetCtrl())->click();
        ASSERT_TRUE(WaitUntil([&] {
            return First(dev, 26, 10) > gain && First(dev, 80, 12) == -45 && First(dev, 24, 14) > 0 &&
                   First(dev, 22, 14) == 1;
        })) << "the page's values did not reach the device";
        for (const Held& h : show)
            set[{h.cls, h.obj}] = First(dev, h.cls, h.obj);
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System"));
        closer.Start();
    });
    ASSERT_EQ(set.size(), show.size());

    // The same device as it leaves the factory.
    dspemu::MakeDeviceOfType(dev, types.at(GetParam()), 0, nullptr);
    const auto fresh = Everything(dev);
    for (const Held& h : show) {
        const int userSet = set[{h.cls, h.obj}];
        ASSERT_NE(First(dev, h.cls, h.obj), userSet) << "(" << h.cls << "," << h.obj << ")";
    }

    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Import System"));
        const std::size_t mark = dev.Record().Snapshot().size();
        QWidget* send = ToolbarButton(w, "Send Config to Network");
        ASSERT_NE(send, nullptr);
        QTest::mouseClick(send, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] {
            return !w.System().IsMergeRunning() && w.System().GetLastMergeResult().merged == 1;
        })) << "the stored device was not merged";
        for (const Held& h : show) {
            const int userSet = set[{h.cls, h.obj}];
            EXPECT_TRUE(WaitUntil([&] { return First(dev, h.cls, h.obj) == userSet; }))
                << "(" << h.cls << "," << h.obj << ") holds " << First(dev, h.cls, h.obj) << ", the user set "
                << userSet;
        }
        // What else the merge wrote is what the file holds, which for every
        // value the user never set is what the device held. The group
        // tables (16, x) are the group code's own record of free slots,
        // whose form is not a value a user sets.
        std::set<std::pair<int, int>> reported;
        const auto all = dev.Record().Snapshot();
        for (std::size_t i = mark; i < all.size(); ++i) {
            const std::pair<int, int> k{all[i].cls, all[i].obj};
            if (all[i].Command() != ASP_CMD_WRITE || set.count(k) || !fresh.count(k) || reported.count(k) ||
                k.first == 16)
                continue;
            const std::optional<dspemu::ObjectValue> now = dev.Objects().Get(k.first, k.second);
            if (now && now->bytes != fresh.at(k)) {
                reported.insert(k);
                ADD_FAILURE() << "(" << k.first << "," << k.second << ") was changed from " << FirstOf(fresh.at(k))
                              << " to " << FirstOf(now->bytes) << " though nobody set it";
            }
        }
        closer.Start();
    });
}

std::string TypeName(const ::testing::TestParamInfo<int>& i)
{
    return i.param == 114 ? "Vorn24SP" : i.param == 120 ? "Vorn44SP" : "Type" + std::to_string(i.param);
}

INSTANTIATE_TEST_SUITE_P(SpeakerModules, StoredShowMergeTest, ::testing::Values(114, 120), TypeName);

} // namespace
} // namespace program
