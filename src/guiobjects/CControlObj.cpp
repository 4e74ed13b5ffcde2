#include "guiobjects/CControlObj.h"

template class CBaseT<QWidget>;
template class CBaseT<QLabel>;
VELTANO_CONTROL_INSTANCES(, QLabel)
VELTANO_CONTROL_INSTANCES(, QWidget)
