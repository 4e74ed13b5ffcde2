#include "guiobjects/CEditTextObj.h"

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

std::vector<std::string> SplitNonEmpty(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

} // namespace

CEditTextObj::CEditTextObj()
{
    edit = this;
    // Device and description texts are plain text; a name is never a command.
    baseFontHeight = QFontInfo(edit->font()).pixelSize();
    writablePolicy_ = edit->focusPolicy();
    edit->WhenLostFocus = [this] { SendText(); };
}

void CEditTextObj::ShowText(const std::vector<char>& bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    edit->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(end - bytes.begin())));
    // What the model holds is not an edit of the user's.
    edit->setModified(false);
}

void CEditTextObj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)devId;
    if (flags & DF_UPDATE_RANGE) {
        SetMin(static_cast<char>(object.min));
        SetMax(static_cast<char>(object.max));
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
    const CInit& r = this->init;
    const CParamMap& p = r.params;

    if (const int i = p.Find("Color"); i >= 0)
        style.text = ParseColor(p[i], style.text.isValid() ? style.text : edit->palette().color(QPalette::Text));
    QFont font = edit->font();
    if (const int i = p.Find("Fontname"); i >= 0 && !p[i].empty())
        font.setFamily(QString::fromStdString(p[i]));
    if (const int i = p.Find("Fontsize"); i >= 0) {
        baseFontHeight = QFontInfo(font).pixelSize();
        if (auto n = ReadIntParam(r, "Fontsize"); n && *n >= 1 && *n <= 199)
            baseFontHeight = *n;
        else
            LogParamIgnored(r, "Fontsize", "'" + p[i] + "' lies outside 1 to 199: the font keeps its height");
        font.setPixelSize(baseFontHeight);
    }
    if (const int i = p.Find("Fontmode"); i >= 0)
        for (const std::string& word : SplitNonEmpty(p[i], ',')) {
            if (word == "Bold")
                font.setBold(true);
            else if (word == "Italic")
                font.setItalic(true);
            else if (word == "Underline")
                font.setUnderline(true);
        }
    edit->setFont(font);

    const QPalette pal = edit->palette();
    auto colour = [&](const char* name, QColor& c, const QColor& current) {
        if (const int i = p.Find(name); i >= 0)
            c = ParseColor(p[i], c.isValid() ? c : current);
    };
    colour("PaperCol", style.paper, pal.color(QPalette::Active, QPalette::Base));
    colour("DisabledCol", style.disabledPaper, pal.color(QPalette::Disabled, QPalette::Base));
    colour("FocusCol", style.focusPaper, pal.color(QPalette::Active, QPalette::Base));
    colour("InvalidCol", style.invalidPaper, QColor(255, 192, 192));

    if (const int i = p.Find("EdgeStylepath"); i >= 0) {
        // The pictures must lie inside the installation; a missing one leaves
        // its edge as it was.
        for (int k = 0; k < 4; ++k) {
            const std::string name = p[i] + "_" + std::to_string(k + 1) + ".png";
            if (!IsSafeInstalledName(name)) {
                LogParamIgnored(r, "EdgeStylepath", "names a path outside the installation: no edge picture");
                break;
            }
            const QImage img = GetCachedImage(name);
            if (!img.isNull())
                style.edge[k] = img;
        }
    }
    edit->SetStyle(style);
    return true;
}

void CEditTextObj::SetZoom(float factor)
{
    if (factor == zoom)
        return;
    zoom = factor;
    QFont f = edit->font();
    f.setPixelSize(std::max(1, static_cast<int>(static_cast<float>(baseFontHeight) * factor)));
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
    if (!edit->isModified())
        return false;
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
        if (!o->IsFixedSize() && bytes.size() > static_cast<size_t>(o->maxcount)) {
            // The model would refuse it: the user sees the text as the device keeps it.
            LogAt(LOG_INFO, "CEditTextObj::SendText: " + DescribeElement(this->init) + " text of " +
                                std::to_string(bytes.size()) + " bytes exceeds the data object's " +
                                std::to_string(o->maxcount) + ": nothing sent");
            RefreshAll();
            return false;
        }
    }
    edit->setModified(false);
    d->SetValue<char>(s.devId, &key, bytes, SEND_FLAGS, static_cast<CDispatchObject0*>(static_cast<CBase*>(this)));
    return true;
}
