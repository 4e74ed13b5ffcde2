#pragma once
// A small monochrome picture of the device, drawn in the bitmap editor and
// stored as the whole value of one integer data object: a header word
// (0x4D30 mark, width, height) followed by the picture's row words.
//
// Every edit stores the picture at once, store-only (DF_STORE_ONLY: the
// handler does not send it); the editor's "send" stores it with flags 0. A
// value with a wrong mark or too few words is not shown. "BitmapSize" takes sides of 1..255 (the header holds 8 bits
// each); "UNIT" 1..19 sets the pixel size, "MENU" 0/1 hides or shows the
// editor's buttons; other values are ignored with a log line.

#include "controls/MyDrawControl.h"
#include "guiobjects/CBaseT.h"
#include "guiobjects/CObjectBase.h"
#include "model/CDispatchObject.h"
#include "model/DispatchFlags.h"

#include <cstdint>
#include <string>

class CMonoBitmapObj : public CBaseT<MyDrawControl>,
                       public CDispatchObject<int>,
                       public CDispatchObject<float>,
                       public CDispatchObject<char>,
                       public CObjectBase0 {
public:
    CMonoBitmapObj();
    ~CMonoBitmapObj() override;

    bool Init(uint32_t deviceId, const CInit& record) override;
    bool Refresh() override;
    CMonoBitmapObj* Clone() override;
    std::string GetTypeName() const override { return "MONOBITMAP"; }

    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    const char* GetText() override { return label.c_str(); }
    int SetLabel(const std::string& text) override
    {
        label = text;
        return 0;
    }
    void SetReadOnly(bool ro) override;
    bool IsReadOnly() const override { return !IsEditable(); }

    // The editor's change event: store the picture (send: flags 0, edit: store-only).
    void OnChange(bool send);

private:
    std::string label;
};
