#include "guiobjects/CEditTextObj.h"

#include "guiobjects/EditFieldLook.h"
#include "guiobjects/FontScale.h"

#include "guiobjects/ImageCache.h"
#include "guiobjects/ParseColor.h"
#include "model/ValueRegistry.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace {

// Four characters per word, the first in the low byte, up to the first zero.
std::vector<char> WordsToChars(const std::vector<uint32_t>& words)
{
    std::vector<char> out;
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) {
            const char c = static_cast<char>((w >> (8 * b)) & 0xFFu);
            if (c == '\0')
                return out;
            out.push_back(c);
        }
    return out;
}

} // namespace

CEditTextObj::CEditTextObj()
{
    edit = this;
    // Device and description texts are plain text; a name is never a command.
    baseFontHeight = UnzoomedPixelSize(edit->font());
    writablePolicy_ = edit->focusPolicy();
    edit->WhenLostFocus = [this] { SendText(); };
}

void CEditTextObj::ShowText(const std::vector<char>& bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    edit->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(end - bytes.begin())));
    // What the model holds is not an edit of the user's.
    edit->setModified(false);
    shownText_ = edit->text();
}

void CEditTextObj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)devId;
    if (flags & DF_REFRESH) {
        SetMin(static_cast<char>(object.min()));
        SetMax(static_cast<char>(object.max()));
    }
    ShowText(object.data);
}

bool CEditTextObj::Init(uint32_t deviceId, const CInit& record)
{
    // Texts that the device reports outside the model (the OEM texts) show
    // while the device's screens are built, until the model holds them.
    const uint32_t serial = ValueRegistry::Get().GetCurrentSerial();
    if (record.id == 9 && (record.sid == 220 || record.sid == 221) && serial > 0)
        ShowText(WordsToChars(ValueRegistry::Get().Find(serial, record.id, record.sid)));
    InitCommon(deviceId, record);
    ReadEditFieldLook(this->init, *edit, style, baseFontHeight);
    edit->SetStyle(style);
    return true;
}

void CEditTextObj::SetZoom(float factor)
{
    if (factor == zoom)
        return;
    zoom = factor;
    QFont f = edit->font();
    f.setPixelSize(ZoomedPixelSize(baseFontHeight, factor));
    edit->setFont(f);
}

void CEditTextObj::SetReadOnly(bool ro)
{
    if (ro == IsReadOnly())
        return;
    CObjectBase0::SetReadOnly(ro);
    if (ro) {
        writablePolicy_ = edit->focusPolicy();
        edit->setFocusPolicy(Qt::NoFocus);
    } else {
        edit->setFocusPolicy(writablePolicy_);
    }
    edit->setAttribute(Qt::WA_TransparentForMouseEvents, ro);
    edit->setReadOnly(ro);
}

bool CEditTextObj::SendText()
{
    const auto& subs = this->GetSubscriptions();
    CDispatchBase* d = this->GetDispatcher();
    if (subs.empty() || !d)
        return false;
    // A text typed as it was shown is no change: nothing to send.
    if (!edit->isModified() || edit->text() == shownText_) {
        edit->setModified(false);
        return false;
    }
    const DispatchSubscription s = subs.front();
    const uint32_t key = s.Key();
    const QByteArray utf8 = edit->text().toUtf8();
    std::vector<char> bytes(utf8.begin(), utf8.end());
    if (std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, key)) {
        if (!o->IsWriteable()) {
            LogAt(LOG_INFO, "CEditTextObj::SendText: " + DescribeElement(this->init) +
                                " data object is not writeable: nothing sent");
            RefreshAll();
            return false;
        }
        if (!o->IsFixedSize() && bytes.size() > static_cast<size_t>(o->maxcount())) {
            // The model would refuse it: the user sees the text as the device keeps it.
            LogAt(LOG_INFO, "CEditTextObj::SendText: " + DescribeElement(this->init) + " text of " +
                                std::to_string(bytes.size()) + " bytes exceeds the data object's " +
                                std::to_string(o->maxcount()) + ": nothing sent");
            RefreshAll();
            return false;
        }
    }
    edit->setModified(false);
    shownText_ = edit->text();
    // The data object takes the text with the fill rule.
    d->SetValue<char>(s.devId, &key, bytes, DF_FILL, static_cast<CDispatchObject0*>(static_cast<CBase*>(this)));
    return true;
}

template class CBaseT<MyEditString>;
template class CControlObj<MyEditString, char>;
