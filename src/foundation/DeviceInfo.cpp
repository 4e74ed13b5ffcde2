#include "foundation/DeviceInfo.h"

DeviceInfo& DeviceInfo::operator=(const DeviceInfo& o)
{
    if (this == &o)
        return *this;
    Name = o.Name;
    UserName = o.UserName;
    DevName = o.DevName;
    LibName = o.LibName;
    LibNumber = o.LibNumber;
    TypeName = o.TypeName;
    TypeNumber = o.TypeNumber;
    Kennung = o.Kennung;
    Serial = o.Serial;
    Date = o.Date;
    HwVersion = o.HwVersion;
    SwVersion = o.SwVersion;
    Mode = o.Mode;
    Con = o.Con;
    Type = o.Type;
    DevId = o.DevId;
    Extra1 = o.Extra1;
    Extra2 = o.Extra2;
    Errors = o.Errors;
    ChainPos = o.ChainPos;
    Followers = o.Followers;
    Value1_23 = o.Value1_23;
    Value1_24 = o.Value1_24;
    return *this;
}
