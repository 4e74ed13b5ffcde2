// The device-type table's XML reader: the installed productname2.xml text
// (deciphered or plain) is read whole into the table.
#include "FuzzSeeds.h"

#include "app/core/ProductNames.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PRODUCTNAMES table;
    PRODUCTNAME entry;
    entry.ProductName = "DSP-A";
    entry.DSPModuleName = "MOD1";
    entry.Enable = true;
    entry.UserDevGUI = GUINAME("Main", 0, 0);
    table.Add(entry);
    std::ifstream f(VELTANO_DATA_DIR "/productname2.source.xml", std::ios::binary);
    std::stringstream source;
    source << f.rdbuf();
    WriteSeedsIfAsked("producttable", {table.ToXmlText(), source.str(),
                                       "<ProductList><Product><ProductName>X</ProductName><ExtendedDatas>"
                                       "<3D-Dimension>1</3D-Dimension></ExtendedDatas></Product></ProductList>"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PRODUCTNAMES table;
    PRODUCTNAME old;
    old.ProductName = "Old";
    table.Add(old);
    const std::string before = table.ToXmlText();
    if (!table.LoadXmlText(text)) {
        if (table.ToXmlText() != before)
            __builtin_trap(); // false leaves the table unchanged
        return 0;
    }
    // What was read stores and reads back to the same table.
    const std::string stored = table.ToXmlText();
    PRODUCTNAMES back;
    if (!back.LoadXmlText(stored) || back.GetCount() != table.GetCount())
        __builtin_trap();
    for (int i = 0; i < table.GetCount(); i++)
        (void)table.Find(table[i].ProductName);
    return 0;
}
