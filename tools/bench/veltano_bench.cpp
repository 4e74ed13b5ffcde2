// The one program behind every benchmark. Each benchmark's source keeps its
// code in a namespace named after it with an entry Main; the program runs the
// one it was started under (build/bin/<name>_bench is a link to it), or the one
// named by its first argument (veltano_bench <name> args...).
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#define VELTANO_BENCH(name)                                                                                            \
    namespace name {                                                                                                   \
    int Main(int argc, char** argv);                                                                                   \
    }
#include "bench_list.inc"
#undef VELTANO_BENCH

namespace {

struct Bench {
    std::string_view name;
    int (*main)(int, char**);
};

constexpr Bench kBenches[] = {
#define VELTANO_BENCH(name) {#name, name::Main},
#include "bench_list.inc"
#undef VELTANO_BENCH
};

const Bench* Find(std::string_view name)
{
    for (const Bench& b : kBenches) {
        if (b.name == name || (b.name.size() == name.size() + 6 && b.name.substr(0, name.size()) == name &&
                               b.name.substr(name.size()) == "_bench"))
            return &b;
    }
    return nullptr;
}

std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (const Bench* b = Find(BaseName(argv[0])))
        return b->main(argc, argv);
    const Bench* b = argc > 1 ? Find(argv[1]) : nullptr;
    if (!b) {
        std::fprintf(stderr, "usage: veltano_bench <name> [args...]   (or run build/bin/<name>_bench)\nbenchmarks:");
        for (const Bench& each : kBenches)
            std::fprintf(stderr, " %.*s", static_cast<int>(each.name.size()), each.name.data());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // Benchmarks that measure in child processes start their own argv[0]
    // again: it names the link beside this program, so a child runs the same
    // benchmark as when it was started under that link.
    const std::string_view self(argv[0]);
    const std::size_t slash = self.rfind('/');
    static std::string link;
    link = std::string(slash == std::string_view::npos ? std::string_view() : self.substr(0, slash + 1));
    link += b->name;
    argv[1] = link.data();
    return b->main(argc - 1, argv + 1);
}
