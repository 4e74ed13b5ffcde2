#include "cfgtool/ConReceiver.h"

#include "cfgtool/ConBase.h"

Connection_Main::Connection_Main(ConBase& base) : base_(base)
{
    base_.SetReceiver(this);
}

Connection_Main::~Connection_Main()
{
    Unregister();
}

void Connection_Main::Unregister()
{
    base_.ClearReceiver(this);
}
