#include "devices/HandlerFactory.h"

#include "devices/CVorn24DeviceHandler.h"
#include "devices/CVorn44DeviceHandler.h"
#include "devices/PELKA_TRUXDeviceHandler.h"
#include "devices/VORN3FARSKDeviceHandler.h"
#include "foundation/Log.h"

#include <array>
#include <string>

namespace {

template <class Handler>
std::unique_ptr<CDeviceHandler> Make(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main)
{
    return std::make_unique<Handler>(info, dispatcher, main);
}

// The supported device types. A family adds its rows here; ids not listed
// are not supported.
constexpr HandlerClassRow kRows[] = {
    {112, "CVorn24DeviceHandler", &Make<CVorn24DeviceHandler>},
    {114, "CVorn24DeviceHandler", &Make<CVorn24DeviceHandler>},
    {118, "CVorn24DeviceHandler", &Make<CVorn24DeviceHandler>},
    {126, "CVorn24DeviceHandler", &Make<CVorn24DeviceHandler>},
    {120, "CVorn44DeviceHandler", &Make<CVorn44DeviceHandler>},
    {121, "CVorn44DeviceHandler", &Make<CVorn44DeviceHandler>},
    {99, "VORN3FARSKDeviceHandler", &Make<VORN3FARSKDeviceHandler>},
    {106, "VORN3FARSKDeviceHandler", &Make<VORN3FARSKDeviceHandler>},
    {125, "PELKA_TRUXDeviceHandler", &Make<PELKA_TRUXDeviceHandler>},
};

constexpr int kSize = HandlerFactory::LAST_TYPE - HandlerFactory::FIRST_TYPE + 1;

// The table indexed by type id minus the first id: one entry per id of the
// range, null where the id is not supported.
constexpr std::array<const HandlerClassRow*, kSize> MakeIndex()
{
    std::array<const HandlerClassRow*, kSize> index{};
    for (const HandlerClassRow& row : kRows)
        index[static_cast<size_t>(row.typeId - HandlerFactory::FIRST_TYPE)] = &row;
    return index;
}

constexpr std::array<const HandlerClassRow*, kSize> kIndex = MakeIndex();

} // namespace

namespace HandlerFactory {

const HandlerClassRow* Find(int typeId)
{
    if (typeId < FIRST_TYPE || typeId > LAST_TYPE)
        return nullptr;
    return kIndex[static_cast<size_t>(typeId - FIRST_TYPE)];
}

std::unique_ptr<CDeviceHandler> Create(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main)
{
    const HandlerClassRow* row = Find(info.Type);
    if (!row) {
        LogAlways("Orvilla3::GUI_AddDevice: ERROR not supported Type=" + std::to_string(info.Type));
        return nullptr;
    }
    return row->create(info, dispatcher, main);
}

} // namespace HandlerFactory
