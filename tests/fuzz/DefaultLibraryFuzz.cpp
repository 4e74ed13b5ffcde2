// The start-up reader of the installation's default libraries: a file under
// Products/<type>/ from anyone (a copied folder, a damaged disk), deciphered
// or plain, parsed over the type's template and checked entry by entry.
// Whatever the bytes, a library kept in the tables belongs wholly to its type
// and names every entry; nothing else is kept.
#include "FuzzSeeds.h"

#include "library/LibraryInfoC.h"
#include "model/ObjectXml.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const DeviceObjectMap& Templates()
{
    static const DeviceObjectMap lists = [] {
        std::ifstream in(std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        DeviceObjectMap m;
        ParseObjectListFile(m, s.str(), 0xFFFFFFFFu, nullptr, true);
        return m;
    }();
    return lists;
}

const fs::path& Folder()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("defaultlib_fuzz_" + std::to_string(getpid()));
        fs::create_directories(d / "Products" / "Vorn44-SP");
        return d;
    }();
    return dir;
}

const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><head><intern_version>";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string entry = "<objectlist><head><deviceinfo><type>120</type><name>Vorn44-SP</name></deviceinfo>"
                              "<comment>3,,/p/a.cprs,a</comment></head><body>"
                              "<object id=\"5\" sid=\"14\" dtype=\"int\"><count>1</count><initial><int>25</int>"
                              "</initial></object></body></objectlist>";
    WriteSeedsIfAsked("defaultlib",
                      {std::string("\x01", 1) + kHead + "LIB_A</intern_version><title>t</title><version>3</version></head>" +
                           entry + "</root>",
                       std::string("\x01", 1) + kHead + "</intern_version></head>" + entry + "</root>",
                       std::string("\x00", 1) + "not enciphered at all"});
    Templates();
    Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // First byte: bit 0 the debug level (a plain file), else deciphered.
    const bool debug = (data[0] & 1) != 0;
    const fs::path file = Folder() / "Products" / "Vorn44-SP" / (debug ? "Vorn44-SP.dlb" : "Vorn44-SP.cdlb");
    fs::remove(Folder() / "Products" / "Vorn44-SP" / (debug ? "Vorn44-SP.cdlb" : "Vorn44-SP.dlb"));
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    }
    LibraryInfoContext c;
    c.isDebugMode = [debug] { return debug; };
    c.fileKey = [] { return std::string("VEXMORNVeltano Sample"); };
    c.programFolder = [] { return Folder(); };
    c.products = [] { return std::vector<std::pair<std::string, int>>{{"Vorn44-SP", 120}}; };
    c.withTemplates = [](const std::function<void(const DeviceObjectMap&)>& fn) { fn(Templates()); };
    LibraryInfoC info(c);
    info.Refresh();
    const auto& t = info.Get();
    if (t.rows.size() != 1)
        __builtin_trap();
    for (const auto& [name, map] : t.PresetLibraries) {
        if (name != "Vorn44-SP" || map->intern_version.empty())
            __builtin_trap();
        for (int i = 0; i < map->GetCount(); ++i)
            if ((*map)[i].type != 120 || (*map)[i].name != "Vorn44-SP" || (*map)[i].name2.empty())
                __builtin_trap();
    }
    return 0;
}
