// The handles of every diagram on the pages of each family of the sample
// installation, as the user first sees them: each square the user can grab
// lies whole inside its plot, none half over the frame. A group's equaliser
// shows the range its members' bands take, its handles apart and inside.
#include "GroupHelpers.h"
#include "ScreenHelpers.h"

#include "controls/CDiagram.h"
#include "controls/LimExpAgcDiagram.h"
#include "guiobjects/CIIRDiagramObj.h"

#include <set>

namespace program {
namespace {

// The families of the sample installation, one device each.
const std::vector<EmuSpec> kHandleFamilies = {{"127.1.97.2", 99},  {"127.1.97.3", 106}, {"127.1.97.4", 125},
                                              {"127.1.97.5", 112}, {"127.1.97.6", 114}, {"127.1.97.7", 118},
                                              {"127.1.97.8", 126}, {"127.1.97.9", 120}, {"127.1.97.10", 121}};

// One line for each drawn handle square of the diagram that reaches beyond
// its plot.
std::vector<std::string> HandlesOutside(CDiagram& d, const std::string& where)
{
    std::vector<std::string> out;
    const PixelRect plot = d.ComputePlotRect(d.size());
    for (const auto& [id, g] : d.graphs) {
        const int s = g.handlesize;
        if (!g.visible || s < 1)
            continue;
        for (std::size_t k = 0; k < g.points.size(); ++k) {
            const DiagramPoint& p = g.points[k];
            PixelPoint px;
            if (!(p.flags & DiagramPoint::Handle) || !d.InRange(p) || d.ToPixel(plot, p, px, false) != 0)
                continue;
            const int left = px.x - s / 2, top = px.y - s / 2;
            if (left < plot.left || top < plot.top || left + s > plot.right || top + s > plot.bottom)
                out.push_back(where + " " + d.metaObject()->className() + " graph " + std::to_string(id) + " point " +
                              std::to_string(k) + " at (" + std::to_string(px.x) + "," + std::to_string(px.y) +
                              ") in a plot of x " + std::to_string(plot.left) + ".." + std::to_string(plot.right) +
                              ", y " + std::to_string(plot.top) + ".." + std::to_string(plot.bottom));
        }
    }
    return out;
}

class DiagramHandlesTest : public ProgramTest {};

} // namespace

TEST_F(DiagramHandlesTest, EveryHandleOfEveryPageDiagramLiesWholeInsideItsPlot)
{
    ASSERT_TRUE(StartDevices(kHandleFamilies));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        std::vector<std::string> outside;
        int diagrams = 0;
        for (const EmuSpec& s : kHandleFamilies) {
            CFactory* page = PageScreen(w, DeviceIdAt(w, s.address));
            ASSERT_NE(page, nullptr) << s.address;
            for (CDiagram* d : page->findChildren<CDiagram*>()) {
                ++diagrams;
                for (const std::string& o : HandlesOutside(*d, std::to_string(s.type)))
                    outside.push_back(o);
                // A dynamics curve gives more output for more input across
                // the whole plot, the margin around the limits included.
                if (qobject_cast<LimExpAgcDiagram*>(d))
                    for (const auto& [id, g] : d->graphs)
                        for (std::size_t k = 1; g.visible && g.points.size() > 3 && k < g.points.size(); ++k)
                            if (g.points[k].y < g.points[k - 1].y - 0.01f) {
                                outside.push_back(std::to_string(s.type) + " limiter curve " + std::to_string(id) +
                                                  " falls at input " + std::to_string(g.points[k].x));
                                break;
                            }
            }
        }
        EXPECT_GT(diagrams, 0);
        EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DiagramHandlesTest, AGroupsEqualiserShowsItsMembersRangeWithItsHandlesApartAndInside)
{
    const std::vector<EmuSpec> members = {{"127.1.97.20", 112}, {"127.1.97.21", 112}};
    ASSERT_TRUE(StartDevices(members));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        const int a = DeviceIdAt(w, members[0].address), b = DeviceIdAt(w, members[1].address);
        const int g = MakeGroup(w, "Stage", {a, b});
        ASSERT_GT(g, 0);
        GroupEqualiser shown;
        ASSERT_NO_FATAL_FAILURE(OpenGroupEqualiser(w, g, shown));
        CIIRDiagramObj* eq = shown.eq;
        QCoreApplication::processEvents();

        // The member's own equaliser, built from its band objects, spans what
        // its bands take: the group's spans the same.
        const auto pageEqs = PageScreen(w, a)->findChildren<CIIRDiagramObj*>();
        ASSERT_FALSE(pageEqs.empty());
        const CIIRDiagramObj& member = *pageEqs.front();
        for (int k : {DiagramAxes::XMIN, DiagramAxes::XMAX, DiagramAxes::YMAX, DiagramAxes::YMIN})
            EXPECT_EQ(eq->range[k], member.range[k]) << "bound " << k << " of the group's range";

        EXPECT_TRUE(HandlesOutside(*eq, "group").empty()) << ::testing::PrintToString(HandlesOutside(*eq, "group"));
        // Each band's handle stands on a place of its own.
        const PixelRect plot = eq->ComputePlotRect(eq->size());
        std::set<std::pair<int, int>> places;
        int handles = 0;
        for (const auto& [id, graph] : eq->graphs) {
            if (!graph.visible || graph.handlesize < 1)
                continue;
            for (const DiagramPoint& p : graph.points) {
                PixelPoint px;
                if (!(p.flags & DiagramPoint::Handle) || eq->ToPixel(plot, p, px, false) != 0)
                    continue;
                ++handles;
                places.insert({px.x, px.y});
            }
        }
        EXPECT_GT(handles, 1);
        EXPECT_EQ(static_cast<int>(places.size()), handles) << "handles lie on one another";
    });
    EXPECT_EQ(result, 0);
}

} // namespace program
