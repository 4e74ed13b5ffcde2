// A group's equaliser worked on the group's screen in the running program:
// the bands its members carry show on the group's diagram once it has
// members; a band dragged there switches on in every member and the group's
// curve shows it; a drop list sets a band's type; and a preset library
// imported into one member leaves the group's band on it.
#include "GroupHelpers.h"
#include "MenuDriving.h"
#include "ScreenHelpers.h"

#include "controls/engine/BandMagnitude.h"
#include "devices/CGroupInfo.h"
#include "guiobjects/CIIRDiagramObj.h"
#include "model/ObjectKey.h"

#include <QComboBox>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace program {
namespace {

constexpr const char* kA = "127.0.75.3";
constexpr const char* kB = "127.0.75.4";
constexpr int kFirstBand = 5; // the group's first band, shown as "6"

struct Key2 {
    int cls, obj;
};

// The member's objects (mode, frequency, gain, Q) that carry a group band.
std::vector<Key2> MemberBand(const CDeviceHandler& h, int groupBand)
{
    for (const CGroupInfo& g : h.GetGroupInfos())
        if (!g.IsFree())
            for (const GroupObjectEntry& e : g.lists[CGroupInfo::BANDS])
                if (e.groupBand == groupBand) {
                    std::vector<Key2> out;
                    for (int k = 0; k < 4; ++k)
                        out.push_back({ObjectKey::Id(e.key), ObjectKey::Sid(e.key) + k});
                    return out;
                }
    return {};
}

int Held(dspemu::EmuDevice& d, Key2 k)
{
    const auto v = d.Objects().GetInts(k.cls, k.obj);
    return v.empty() ? INT32_MIN : v[0];
}

void MoveHeld(QWidget& c, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(c.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&c, &e);
}

using GroupEqualiserTest = ProgramTest;

} // namespace

TEST_F(GroupEqualiserTest, ABandWorkedOnTheGroupsScreenReachesEveryMemberAndStaysThroughALibraryImport)
{
    ASSERT_TRUE(StartDevices({{kA, 112}, {kB, 112}}));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const int a = DeviceAt(w, kA)->GetDevId(), b = DeviceAt(w, kB)->GetDevId();
        const int g = MakeGroup(w, "Stage", {a, b});
        ASSERT_GT(g, 0);
        auto group = [&](int obj) {
            std::vector<int> v;
            w.System().GetDispatcher().GetValues<int>(static_cast<std::uint32_t>(g),
                                                      ObjectKey::Make(62010, static_cast<std::uint16_t>(obj)), v);
            return v.empty() ? INT32_MIN : v[0];
        };
        // The bands the members carry, shown with members.
        GroupEqualiser shown;
        ASSERT_NO_FATAL_FAILURE(OpenGroupEqualiser(w, g, shown));
        CFactory* screen = shown.screen;
        CIIRDiagramObj* eq = shown.eq;
        ASSERT_TRUE(eq->HasBand(kFirstBand)) << "the group's bands stay hidden once it has members";

        // A band dragged up and to the right, as a hand drags it: the
        // handles of the bands not yet used lie on one another, and the
        // press takes the topmost, one of those the members carry.
        const int first = CIIRDiagramObj::FilterId(kFirstBand);
        PixelPoint h;
        eq->ToPixel(DiagramPoint(eq->GetFreq(first), eq->GetGain(first)), h, false);
        QPoint at(h.x, h.y);
        QTest::mousePress(eq, Qt::LeftButton, {}, at);
        ASSERT_GE(eq->active, 0) << "the press took no handle";
        const int id =
            eq->graphs[static_cast<std::size_t>(eq->selection[static_cast<std::size_t>(eq->active)].x())].first;
        const int band = (id - 10) / 4;
        const std::vector<Key2> bandA = MemberBand(*DeviceAt(w, kA), band), bandB = MemberBand(*DeviceAt(w, kB), band);
        ASSERT_EQ(bandA.size(), 4u) << "the members carry no band " << band;
        ASSERT_EQ(bandB.size(), 4u);
        for (int k = 0; k < 4; ++k)
            MoveHeld(*eq, at += QPoint(10, -8));
        QTest::mouseRelease(eq, Qt::LeftButton, {}, at);
        EXPECT_EQ(group(id), bandmag::IIR_PEAKEQ) << "the band dragged is not switched on";
        const int freq = group(id + 1), gain = group(id + 2);
        EXPECT_EQ(freq, static_cast<int>(std::trunc(eq->GetFreq(id))));
        EXPECT_GT(gain, 0);
        const auto& curve = eq->GetGraph(eq->LinkedCurveOf(id))->points;
        EXPECT_TRUE(std::any_of(curve.begin(), curve.end(), [](const DiagramPoint& p) { return p.y > 0.5f; }))
            << "the group's curve stays flat";
        auto membersHold = [&](int mode, int f, int gn) {
            return WaitUntil([&] {
                for (auto [dev, band] : {std::pair{devices[0], bandA}, std::pair{devices[1], bandB}})
                    if (Held(*dev, band[0]) != mode || Held(*dev, band[1]) != f || Held(*dev, band[2]) != gn)
                        return false;
                return true;
            });
        };
        EXPECT_TRUE(membersHold(bandmag::IIR_PEAKEQ, freq, gain))
            << "member A holds " << Held(*devices[0], bandA[0]) << "/" << Held(*devices[0], bandA[1]) << "/"
            << Held(*devices[0], bandA[2]);

        // The band's type chosen in its drop list.
        auto* type = Control(screen, "band " + std::to_string(band + 1) + " type");
        ASSERT_NE(type, nullptr) << "no control sets the band's type";
        auto* list = qobject_cast<QComboBox*>(type->GetCtrl());
        ASSERT_NE(list, nullptr);
        const int lowShelf = list->findText("Low Shelf");
        ASSERT_GE(lowShelf, 0);
        list->setCurrentIndex(lowShelf);
        Q_EMIT list->activated(lowShelf);
        EXPECT_EQ(eq->GetType(id), bandmag::IIR_LOSHELV) << "the diagram follows the type";
        EXPECT_TRUE(membersHold(bandmag::IIR_LOSHELV, freq, gain));

        // The installation's preset library imported into member A only:
        // File > Device > Preset Library > Import from File to DSP.
        SelectByTile(w, a);
        QAction* import = MenuPath(*w.menuBar(), {"File", "Device", "Preset Library", "Import from File to DSP"});
        ASSERT_NE(import, nullptr);
        const std::filesystem::path lib = DeviceAt(w, kA)->GetLibraryFolder() / "Vorn24.cdlb";
        ASSERT_TRUE(std::filesystem::exists(lib)) << lib;
        // The transfer runs while the entry's action runs; then the device
        // holds the library's presets and runs the one it ran before.
        const std::size_t mark = devices[0]->Record().Snapshot().size();
        // "Yes" to the question before the device's settings are replaced.
        BoxAnswer agree;
        Choosing(lib, [import] { import->trigger(); });
        EXPECT_EQ(agree.title, "Import Preset Library");
        ASSERT_FALSE(DeviceAt(w, kA)->IsTransferRunning());
        const auto since = devices[0]->Record().Snapshot();
        ASSERT_TRUE(std::any_of(since.begin() + static_cast<std::ptrdiff_t>(mark), since.end(), [](const auto& e) {
            return e.cls == 5 && e.obj == 12;
        })) << "no preset was stored into the device";
        EXPECT_TRUE(membersHold(bandmag::IIR_LOSHELV, freq, gain)) << "member A lost the group's band";
        EXPECT_EQ(group(id), bandmag::IIR_LOSHELV);
    });
}

} // namespace program
