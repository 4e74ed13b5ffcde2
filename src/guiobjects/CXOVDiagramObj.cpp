#include "guiobjects/CXOVDiagramObj.h"

#include "guiobjects/DiagramObjectPull.h"
#include "guiobjects/LogPos.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <cmath>

CXOVDiagramObj::CXOVDiagramObj() : CBandDiagramObjT("XOverDiagram", "Freq [Hz]", "Gain [dB]", true) {}

CXOVDiagramObj::~CXOVDiagramObj()
{
    // No value may land in the diagram while it goes (the base drops the listener, so no drag writes).
    StopDispatch();
}

void CXOVDiagramObj::SetLimits(float flo, float fhi, float glo, float ghi, float qlo, float qhi)
{
    SetBandLimits(*control, flo, fhi, glo, ghi, qlo, qhi);
}

void CXOVDiagramObj::SetVisibleRange(bool asDefault)
{
    const float r[4] = {10.0f, 2.0f * control->maxfreq, 5.0f, -60.0f};
    control->SetRange(r, asDefault);
}

bool CXOVDiagramObj::Init(uint32_t deviceId, const CInit& record)
{
    StartInit(deviceId, record);

    SetLimits(FREQ_LO, FREQ_HI, GAIN_LO, GAIN_HI, Q_LO, Q_HI);
    control->SetLimits(5.0f, 100000.0f, -100.0f, 100.0f);
    SetVisibleRange(true);
    QColor dark(127, 0, 0), red(255, 0, 0);
    control->AddFilter(FilterDiagramBase::SUMMATION, 1000.0f, 0.0f, 10.0f, dark, red, true, -1);
    return FinishInit(20.0f, false, 512);
}

bool CXOVDiagramObj::AddBand(int band)
{
    return ShowFilterBand(band, [this](const QColor& colour, const QColor& second, int s) {
        return control->AddFilter(FilterDiagramBase::BYPASS, 1000.0f, 0.0f, 10.0f, colour, second, false, s);
    });
}

bool CXOVDiagramObj::Refresh()
{
    if (!LimitBandsByDevice(FREQ_LO, FREQ_HI, GAIN_LO, GAIN_HI, Q_LO, Q_HI))
        return false;
    SetVisibleRange(true);
    PullValues();
    return true;
}

int CXOVDiagramObj::TakeInt(uint32_t key, int v)
{
    return ApplyBandValue(*control, ObjectKey::Sid(key), v) ? 0 : -1;
}

void CXOVDiagramObj::ParamChangeCB(int id, int code, uint32_t button)
{
    WriteBandHandle(*static_cast<CBase*>(this), *control, bands, id, code, button);
}

void CXOVDiagramObj::SetReadOnly(bool ro)
{
    CBandDiagramObjT::SetReadOnly(ro);
    if (ro) {
        control->setEnabled(false);
        control->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else {
        control->setEnabled(true);
        control->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
}
