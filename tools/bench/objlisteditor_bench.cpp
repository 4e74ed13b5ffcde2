// Filling the object-list editor for the largest object list of the sample
// installation (its objects with the internal objects added, as the loading
// leaves them), beside building the same cell texts alone. The difference is
// what the table widget costs on top of the rows.
//
// Usage: objlisteditor_bench [rounds] [data folder]   (defaults 20 and
// $VELTANO_HOME, else ./data); runs offscreen.

#include "app/EditObjectListC.h"
#include "app/core/ObjectListRows.h"
#include "model/ObjectXml.h"

#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace objlisteditor_bench {

namespace {

std::string dataFolder = "data";

std::string ReadData(const std::string& name)
{
    std::ifstream in(dataFolder + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (argc > 2)
        dataFolder = argv[2];
    else if (const char* home = std::getenv("VELTANO_HOME"))
        dataFolder = home;

    DeviceObjectMap types, virt;
    ParseObjectListFile(types, ReadData("Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
    ParseObjectListFile(virt, ReadData("virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
    int best = -1;
    for (int i = 0; i < types.GetCount(); ++i)
        if (best < 0 || types[i].GetCount() > types[best].GetCount())
            best = i;
    if (best < 0) {
        std::fprintf(stderr, "no object list in %s\n", dataFolder.c_str());
        return 1;
    }
    ObjectList list(types[best]);
    if (virt.GetCount() > 0)
        for (int k = 0; k < virt[0].GetCount(); ++k)
            if (!list.Find(virt[0].GetKey(k)))
                list.AddObject(virt[0].GetKey(k), virt[0][k].Clone());
    std::printf("largest list: type %u, %d objects; %d rounds\n", types.GetKey(best), list.GetCount(), rounds);

    using Clock = std::chrono::steady_clock;
    std::size_t cells = 0;
    auto t0 = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        const std::vector<ObjectRow> rows = MakeObjectRows(&list, r % 2 == 0);
        for (const ObjectRow& row : rows)
            cells += row.texts[OLC_VALUE].size();
    }
    const double textsMs = Ms(Clock::now() - t0) / rounds;

    EditObjectListC window;
    window.SetupColumns();
    window.show();
    t0 = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        window.FillRows(MakeObjectRows(&list, r % 2 == 0));
        QApplication::processEvents();
    }
    const double fillMs = Ms(Clock::now() - t0) / rounds;
    std::printf("cell texts alone:   %8.3f ms per fill (%.0f rows/ms)\n", textsMs, list.GetCount() / textsMs);
    std::printf("editor filled:      %8.3f ms per fill (%.0f rows/ms), %d rows shown\n", fillMs,
                list.GetCount() / fillMs, window.table->rowCount());
    std::printf("table share:        %8.1f %%\n", 100.0 * (fillMs - textsMs) / fillMs);
    return cells == 0 ? 1 : 0;
}

} // namespace objlisteditor_bench
