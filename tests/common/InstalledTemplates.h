#pragma once
// The installation's files as the tests read them, and the per-type object
// lists the loading leaves (each type's objects with the internal objects
// added), read once per test program.

#include "model/ObjectXml.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

inline std::string ReadInstalled(const std::string& name)
{
    std::ifstream in(std::string(VELTANO_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The per-type lists as the loader leaves them: each type's objects with the
// internal objects added. Read once per test program.
inline const DeviceObjectMap& TemplateLists()
{
    static const DeviceObjectMap lists = [] {
        DeviceObjectMap types, virt, out;
        ParseObjectListFile(types, ReadInstalled("Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
        ParseObjectListFile(virt, ReadInstalled("virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
        for (int i = 0; i < types.GetCount(); ++i) {
            auto list = std::make_unique<ObjectList>(types[i]);
            if (virt.GetCount() > 0)
                for (int k = 0; k < virt[0].GetCount(); ++k)
                    if (!list->Find(virt[0].GetKey(k)))
                        list->AddObject(virt[0].GetKey(k), virt[0][k].Clone());
            out.Add(types.GetKey(i), std::move(list));
        }
        return out;
    }();
    return lists;
}
