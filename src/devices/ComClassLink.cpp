#include "devices/ComClassLink.h"

#include "model/ValueRegistry.h"

ComClassLink::ComClassLink(IOCPPool& pool, ValueRegistry* registry) : com_(pool)
{
    BindRegistry(registry);
}

ComClassLink::ComClassLink(IOCPPool& pool, Timer& timer, PacketBuilder<ASPPacket>::TickSource tick,
                           ValueRegistry* registry)
    : com_(pool, timer, std::move(tick))
{
    BindRegistry(registry);
}

ComClassLink::~ComClassLink()
{
    // The link stops before the callbacks it would call go away.
    com_.Kill();
}

void ComClassLink::BindRegistry(ValueRegistry* registry)
{
    ValueRegistry* r = registry ? registry : &ValueRegistry::Get();
    com_.WhenSerialValue = [r](std::uint32_t serial, int cls, int obj, const std::vector<std::uint32_t>& values) {
        r->Insert(serial, static_cast<uint16_t>(cls), static_cast<uint16_t>(obj), values);
    };
}

void ComClassLink::Bind(Callbacks cb)
{
    if (cb.conChange)
        com_.WhenConChange = [f = std::move(cb.conChange)](ComClass::_CON_CHANGE mode) { f(int(mode)); };
    else
        com_.WhenConChange = nullptr;
    com_.WhenI32 = std::move(cb.i32);
    com_.WhenFloat = std::move(cb.floats);
    com_.WhenChar = std::move(cb.chars);
    com_.WhenError = std::move(cb.error);
    com_.WhenAck = std::move(cb.ack);
    com_.WhenUnsent = std::move(cb.unsent);
}
