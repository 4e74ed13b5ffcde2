#include "guiobjects/ObjectParams.h"

#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "guiobjects/GuiXml.h"

#include <climits>

std::string DescribeElement(const CInit& record)
{
    return "control '" + GuiXml::EscapeText(record.name) + "' (id " + std::to_string(record.id) + ", sid " +
           std::to_string(record.sid) + ")";
}

void LogParamIgnored(const CInit& record, const std::string& param, const std::string& why)
{
    LogAt(LOG_WARNING, "ReadObjectParams: " + DescribeElement(record) + " parameter \"" + param + "\" " + why);
}

std::optional<int> ReadIntParam(const CInit& record, const std::string& name)
{
    const int i = record.params.Find(name);
    if (i < 0)
        return std::nullopt;
    const auto n = ScanInt(record.params[i]);
    if (!n || *n < INT_MIN || *n > INT_MAX) {
        LogParamIgnored(record, name,
                        "holds no 32-bit number (\"" + GuiXml::EscapeText(record.params[i]) + "\"): ignored");
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

template <class T> std::optional<T> ReadValueParam(const CInit& record, const std::string& name)
{
    const int i = record.params.Find(name);
    if (i < 0)
        return std::nullopt;
    auto v = ScanValue<T>(record.params[i]);
    if (!v)
        LogParamIgnored(record, name, "holds no number (\"" + GuiXml::EscapeText(record.params[i]) + "\"): ignored");
    return v;
}

template <class T> bool ReadObjectBaseParams(const CInit& record, CObjectBase<T>& object)
{
    const CParamMap& p = record.params;
    if (auto v = ReadValueParam<T>(record, "SetMax"))
        object.SetMax(*v);
    if (auto v = ReadValueParam<T>(record, "SetMin"))
        object.SetMin(*v);
    if (const int i = p.Find("SetIncDec"); i >= 0) {
        // The step stays in shown units; stepping scales it.
        object.IncDec = true;
        if (const auto s = ScanDouble(p[i]))
            object.step = static_cast<float>(*s);
        else
            LogParamIgnored(record, "SetIncDec",
                            "holds no number: the step stays " +
                                NumberText::Fixed(static_cast<double>(object.step), 6));
    }
    // Only presence counts: "0" or "false" set them all the same.
    if (p.Has("IsFactor"))
        object.IsFactor = true;
    if (p.Has("Readonly"))
        object.SetReadOnly(true);
    if (p.Has("readonly"))
        object.SetReadOnly(true);
    if (auto e = ReadIntParam(record, "elem")) {
        if (*e < 0)
            LogParamIgnored(record, "elem", "is negative (" + std::to_string(*e) + "): the object shows nothing");
        object.elem = *e;
    }
    object.SetLabel(record.name);
    return true;
}

template <class T> bool ReadAddValParams(const CInit& record, CObjectBase<T>& object)
{
    for (const std::string& text : record.params.GetAll("AddVal")) {
        size_t at = 0;
        for (;;) {
            const size_t slash = text.find('/', at);
            if (slash == std::string::npos)
                break;
            const std::string valueText = text.substr(at, slash - at);
            const size_t close = text.find('/', slash + 1);
            if (close == std::string::npos)
                break;
            const std::string label = text.substr(slash + 1, close - slash - 1);
            at = close + 1;
            if (auto v = ScanValue<T>(valueText))
                object.AddValue(*v, label);
            else
                LogParamIgnored(record, "AddVal",
                                "pair \"" + GuiXml::EscapeText(valueText + "/" + label) +
                                    "/\" holds no number: ignored");
        }
    }
    return true;
}

#define VELTANO_PARAM_READERS(T)                                                                                       \
    template bool ReadObjectBaseParams<T>(const CInit&, CObjectBase<T>&);                                              \
    template bool ReadAddValParams<T>(const CInit&, CObjectBase<T>&);                                                  \
    template std::optional<T> ReadValueParam<T>(const CInit&, const std::string&);
VELTANO_PARAM_READERS(char)
VELTANO_PARAM_READERS(int)
VELTANO_PARAM_READERS(float)
VELTANO_PARAM_READERS(spec_dataobj::gain)
VELTANO_PARAM_READERS(spec_dataobj::quali)
VELTANO_PARAM_READERS(spec_dataobj::temp)
VELTANO_PARAM_READERS(spec_dataobj::voltage)
#undef VELTANO_PARAM_READERS
