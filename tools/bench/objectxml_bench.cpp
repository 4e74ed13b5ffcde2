// Loading a large object list: the model's reader against pugixml's own parse
// of the same document, in the same run. The ratio is the figure: how long the
// object read takes against a bare XML parse of the same text, in wall time
// (the read may use several threads; the CPU time of the whole process during
// the read is printed beside it, with its own ratio). The read goes in one
// pass over the text; the same read on one thread and the document reader's
// figure (the reader of the texts the one-pass reader leaves to it) are
// printed beside it.
//
// Usage: objectxml_bench [objects] [rounds] [profile|all] [threads]
//        objectxml_bench --file <object-list file> [rounds]
// (defaults 60000, 5, all and the reader's own choice of threads, which
// follows what it measured in this process; with `profile` only the read
// runs, `rounds` times)

#include "model/ObjectXml.h"
#include "platform/Processors.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace objectxml_bench {

namespace {

ObjectList MakeList(int count)
{
    ObjectList l;
    l.type = 4711;
    l.name = "Bench";
    for (int i = 0; i < count; ++i) {
        const uint16_t id = static_cast<uint16_t>(1 + i % 600);
        const uint16_t sid = static_cast<uint16_t>(i / 600);
        std::unique_ptr<ObjectO> o;
        switch (i % 4) {
        case 0: {
            auto t = std::make_unique<ObjectT<int>>(id, sid);
            t->SetDtype(DT_GAIN);
            t->SetMin(-1200);
            t->SetMax(120);
            t->data = {static_cast<int>(i % 1300) - 1200};
            o = std::move(t);
            break;
        }
        case 1: {
            auto t = std::make_unique<ObjectT<int>>(id, sid);
            t->data = std::vector<int>(8, i % 7);
            t->data[7] = i;
            o = std::move(t);
            break;
        }
        case 2: {
            auto t = std::make_unique<ObjectT<float>>(id, sid);
            t->data = {0.25f * static_cast<float>(i % 9), 1.5f};
            o = std::move(t);
            break;
        }
        default: {
            auto t = std::make_unique<ObjectT<char>>(id, sid);
            t->SetDtype(DT_STRING);
            t->SetMaxCount(16);
            t->data = {'O', 'u', 't', static_cast<char>('0' + i % 10), 0, 0, 0, 0};
            o = std::move(t);
            break;
        }
        }
        o->flags = OF_READABLE | OF_WRITEABLE | (i % 3 == 0 ? OF_PRESET : 0);
        o->ch = static_cast<uint8_t>(i % 8);
        o->fn = static_cast<uint8_t>(i % 2 ? 1 : 49);
        o->SetName("Object " + std::to_string(i));
        const uint32_t key = o->GetKey();
        l.AddObject(key, std::move(o));
    }
    return l;
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class F> double BestMs(int rounds, F&& f)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// The figures of the rounds: the median is printed, the middle of an odd
// count and the mean of the two middle ones of an even count.
struct Rounds {
    std::vector<double> ms;
    void Add(double v) { ms.push_back(v); }
    double Median() const
    {
        if (ms.empty())
            return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        const size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
};

// One run of f: its wall time into `wall`, the process's CPU time into `cpu`.
template <class F> void TimeRun(Rounds& wall, Rounds& cpu, F&& f)
{
    const double cpu0 = CpuMs();
    wall.Add(BestMs(1, f));
    cpu.Add(CpuMs() - cpu0);
}

// An installation's object-list file read as the program reads it (every
// list of it) against pugixml's bare parse of the same text, taking turns,
// median of the rounds.
int FileMain(const char* path, int rounds)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) {
        std::printf("cannot read %s\n", path);
        return 1;
    }
    int lists = 0, objects = 0;
    bool onePass = false;
    auto parseOnly = [&] {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    };
    auto load = [&] {
        DeviceObjectMap map;
        ObjectXmlParse parse("bench");
        ParseObjectListFile(map, text, 0xFFFFFFFFu, nullptr, true, LU_METERS, &parse);
        onePass = parse.readInOnePass;
        lists = map.GetCount();
        objects = 0;
        for (int i = 0; i < map.GetCount(); ++i)
            objects += map[i].GetCount();
    };
    parseOnly();
    load();
    Rounds parseR, loadR, parseCpuR, loadCpuR;
    for (int r = 0; r < rounds; ++r) {
        TimeRun(parseR, parseCpuR, parseOnly);
        TimeRun(loadR, loadCpuR, load);
    }
    std::printf("file:                 %s (%.1f MB, %d lists, %d objects), median of %d rounds, %d processor%s in "
                "the process's affinity\n",
                path, static_cast<double>(text.size()) / 1e6, lists, objects, rounds, UsableProcessorCount(),
                UsableProcessorCount() == 1 ? "" : "s");
    std::printf("pugixml parse only:   %8.2f ms wall, %8.2f ms CPU\n", parseR.Median(), parseCpuR.Median());
    std::printf("ParseObjectListFile:  %8.2f ms wall, %8.2f ms CPU (ratio %.2f wall, the target: at most 1.5; "
                "%.2f CPU; %s)\n",
                loadR.Median(), loadCpuR.Median(), parseR.Median() > 0 ? loadR.Median() / parseR.Median() : 0.0,
                parseCpuR.Median() > 0 ? loadCpuR.Median() / parseCpuR.Median() : 0.0,
                onePass ? "read in one pass" : "left to the document reader");
    return lists > 0 ? 0 : 1;
}

} // namespace

int Main(int argc, char** argv)
{
    // Memory freed by one round stays in the process for the next: otherwise
    // whichever side the allocator happens to hand fresh pages to pays the
    // page faults of 20 MB and more, and that is what the figures would show.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    if (argc > 2 && std::string(argv[1]) == "--file")
        return FileMain(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 9);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int threadsWanted = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;

    const bool profile = argc > 3 && std::string(argv[3]) == "profile";
    const ObjectList source = MakeList(count);
    std::string text;
    // A profile of the read has the text written once.
    const double writeMs =
        BestMs(profile ? 1 : rounds, [&] { text = WriteObjectList(source, 0xFFFFFFFFu, true, false); });

    // Both sides run alternately after one warm-up each, and the median of
    // the rounds counts: the first large allocations of a process are paid
    // in page faults, which would otherwise be charged to whichever side
    // runs first, and a round slowed by other work on the machine moves a
    // median less than a mean.
    size_t parsedNodes = 0;
    auto parseOnly = [&] {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        parsedNodes = doc.first_child() ? 1 : 0;
    };
    int loaded = 0, result = 0, treeLoaded = 0, treeResult = 0, singleLoaded = 0, singleResult = 0;
    int threads = 0;
    bool onePass = false, singleOnePass = false;
    // The list read is freed outside the timed part: the figure is the read.
    std::unique_ptr<ObjectList> kept;
    auto load = [&] {
        auto l = std::make_unique<ObjectList>();
        ObjectXmlParse parse("bench");
        parse.parallelThreads = threadsWanted;
        result = ParseObjectList(*l, text, 0xFFFFFFFFu, true, LU_METERS, &parse);
        onePass = parse.readInOnePass;
        threads = parse.threadsUsed;
        loaded = l->GetCount();
        kept = std::move(l);
    };
    // The same read on one thread.
    auto singleLoad = [&] {
        auto l = std::make_unique<ObjectList>();
        ObjectXmlParse parse("bench");
        parse.parallelBytes = SIZE_MAX;
        singleResult = ParseObjectList(*l, text, 0xFFFFFFFFu, true, LU_METERS, &parse);
        singleOnePass = parse.readInOnePass;
        singleLoaded = l->GetCount();
        kept = std::move(l);
    };
    // The same read by the document reader: what a text the one-pass reader
    // leaves to it costs.
    auto treeLoad = [&] {
        auto l = std::make_unique<ObjectList>();
        ObjectXmlParse parse("bench");
        parse.treeOnly = true;
        treeResult = ParseObjectList(*l, text, 0xFFFFFFFFu, true, LU_METERS, &parse);
        treeLoaded = l->GetCount();
        kept = std::move(l);
    };
    parseOnly();
    load();
    kept.reset();
    if (profile) {
        // Only the read, over and over: for a profiler.
        for (int r = 0; r < rounds; ++r) {
            load();
            kept.reset();
        }
        return result == 0 && loaded == count ? 0 : 1;
    }
    Rounds parseR, parseCpuR, loadR, loadCpuR, singleR, treeR;
    for (int r = 0; r < rounds; ++r) {
        TimeRun(parseR, parseCpuR, parseOnly);
        TimeRun(loadR, loadCpuR, load);
        kept.reset();
        singleR.Add(BestMs(1, singleLoad));
        kept.reset();
        treeR.Add(BestMs(1, treeLoad));
        kept.reset();
    }
    const double parseMs = parseR.Median(), parseCpuMs = parseCpuR.Median(), loadMs = loadR.Median(),
                 loadCpuMs = loadCpuR.Median(), singleMs = singleR.Median(), treeMs = treeR.Median();

    // The document reader's read in its two steps, for where the time goes.
    Rounds docR, walkR;
    for (int r = 0; r < rounds; ++r) {
        pugi::xml_document doc;
        docR.Add(BestMs(1, [&] { LoadObjectXmlDocument(doc, text); }));
        auto l = std::make_unique<ObjectList>();
        // The budget from the text's size, as the read from text sets it.
        ObjectXmlParse budget("bench", text.size());
        walkR.Add(BestMs(1, [&] { ParseObjectList(*l, doc, 0xFFFFFFFFu, true, LU_METERS, &budget); }));
    }
    const double docMs = docR.Median(), walkMs = walkR.Median();

    std::printf("objects:              %d (document %.1f MB), median of %d rounds, %d processor%s in the "
                "process's affinity\n",
                count, static_cast<double>(text.size()) / 1e6, rounds, UsableProcessorCount(),
                UsableProcessorCount() == 1 ? "" : "s");
    std::printf("write (full form):    %8.2f ms\n", writeMs);
    std::printf("pugixml parse only:   %8.2f ms wall, %8.2f ms CPU (one thread)\n", parseMs, parseCpuMs);
    std::printf("ParseObjectList:      %8.2f ms wall, %8.2f ms CPU of the process, %d thread%s "
                "(result %d, %d objects loaded, %s)\n",
                loadMs, loadCpuMs, threads, threads == 1 ? "" : "s", result, loaded,
                onePass ? "read in one pass" : "left to the document reader");
    std::printf("load / parse ratio:   %8.2f wall (the target: at most 1.5), %.2f CPU\n",
                parseMs > 0 ? loadMs / parseMs : 0.0, parseCpuMs > 0 ? loadCpuMs / parseCpuMs : 0.0);
    std::printf("one thread:           %8.2f ms (result %d, %d objects loaded, %s; ratio %.2f, the target: at most "
                "1.5)\n",
                singleMs,
                singleResult, singleLoaded, singleOnePass ? "read in one pass" : "left to the document reader",
                parseMs > 0 ? singleMs / parseMs : 0.0);
    std::printf("document reader:      %8.2f ms (result %d, %d objects loaded; ratio %.2f)\n", treeMs, treeResult,
                treeLoaded, parseMs > 0 ? treeMs / parseMs : 0.0);
    std::printf("  document load:      %8.2f ms\n", docMs);
    std::printf("  object walk:        %8.2f ms\n", walkMs);
    return result == 0 && loaded == count && onePass && singleResult == 0 && singleLoaded == count && singleOnePass &&
                   treeResult == 0 && treeLoaded == count && parsedNodes
               ? 0
               : 1;
}

} // namespace objectxml_bench
