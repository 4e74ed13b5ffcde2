// The writers of object lists: the full and the value-only form of each object,
// one list, and a file of lists.

#include "model/ObjectXmlValues.h"

namespace {

void Tag(std::string& out, const char* name, std::string_view text)
{
    out += '<';
    out += name;
    out += '>';
    AppendXmlEscaped(out, text, XmlField::Text, XmlFormat::ObjectList);
    out += "</";
    out += name;
    out += '>';
}

const char* DtypeName(const ObjectO& o)
{
    if (o.dtype() == DT_STRING)
        return "string";
    if (dynamic_cast<const ObjectT<int>*>(&o)) {
        switch (o.dtype()) {
        case DT_GAIN:
            return "gain";
        case DT_QUALI:
            return "quali";
        case DT_TEMP:
            return "temp";
        case DT_VOLTAGE:
            return "voltage";
        default:
            return "int";
        }
    }
    return o.TypeName();
}

// One value element as written. Bytes outside the printable ASCII range are
// written in the "\x%02x" form, which every reader reads back to the same
// byte and which keeps the document valid UTF-8.
void ValueElement(std::string& out, char v, uint16_t)
{
    const unsigned byte = static_cast<unsigned char>(v);
    out += "<char>";
    if (byte >= 33 && byte <= 126)
        AppendXmlEscaped(out, CharToCEscape(static_cast<signed char>(v)), XmlField::Text, XmlFormat::ObjectList);
    else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", byte);
        out += buf;
    }
    out += "</char>";
}

void ValueElement(std::string& out, int v, uint16_t dtype)
{
    // Every scaled sub-type is written as a `float` element of its scaled
    // text: temp and voltage too, so that any reader gets them back.
    if (dtype >= DT_GAIN && dtype <= DT_VOLTAGE) {
        out += "<float>";
        out += FormatTagged(dtype, v);
        out += "</float>";
    } else {
        out += "<int>";
        out += std::to_string(v);
        out += "</int>";
    }
}

void ValueElement(std::string& out, float v, uint16_t)
{
    out += "<float>";
    out += FloatToText(v);
    out += "</float>";
}

template <class T> bool SameValue(T a, T b)
{
    return a == b;
}

template <class T> std::string InitDataOf(const ObjectT<T>& o)
{
    std::string out;
    if constexpr (std::is_same_v<T, char>) {
        if (o.dtype() == DT_STRING) {
            if (o.data.empty())
                return out;
            out += "<initial><string2>";
            for (size_t i = 0; i < o.data.size(); ++i) {
                if (i)
                    out += ',';
                out += std::to_string(static_cast<unsigned char>(o.data[i]));
            }
            out += "</string2></initial>";
            return out;
        }
    }
    out += "<initial>";
    const uint16_t scaledType = std::is_same_v<T, int> ? o.dtype() : static_cast<uint16_t>(DT_PLAIN);
    size_t i = 0;
    while (i < o.data.size()) {
        size_t j = i + 1;
        while (j < o.data.size() && SameValue(o.data[j], o.data[i]))
            ++j;
        const size_t run = j - i;
        if (run >= 3) {
            out += "<multiple count=\"" + std::to_string(run) + "\">";
            ValueElement(out, o.data[i], scaledType);
            out += "</multiple>";
        } else {
            for (size_t k = i; k < j; ++k)
                ValueElement(out, o.data[k], scaledType);
        }
        i = j;
    }
    out += "</initial>";
    return out;
}

} // namespace

template <class T> std::string ObjectT<T>::WriteXml(bool full, bool relative) const
{
    std::string out;
    const Desc& d = D();
    const int inc_id = d.inc_id, inc_sid = d.inc_sid;
    const uint16_t dtype = d.dtype;
    int wid = id, wsid = sid;
    if (relative && inc_id != 0)
        wid = id - ch * inc_id;
    if (relative && inc_sid != 0)
        wsid = sid - ch * inc_sid;
    out += "<object name=\"";
    AppendXmlEscaped(out, d.name, XmlField::Attribute, XmlFormat::ObjectList);
    out += "\" id=\"" + std::to_string(wid) + "\" sid=\"" + std::to_string(wsid) + "\" dtype=\"";
    out += DtypeName(*this);
    out += "\">";
    const uint16_t scaledType = std::is_same_v<T, int> ? dtype : static_cast<uint16_t>(DT_PLAIN);
    if (full) {
        static const char* const flagNames[7] = {"readable", "writeable", "virtual", "sysparam",
                                                 "autosave", "preset",    "storable"};
        for (int b = 0; b < 7; ++b)
            if (flags & (1u << b))
                out += "<" + std::string(flagNames[b]) + "/>";
        if (mark)
            out += "<mark m=\"" + std::to_string(mark) + "\"/>";
        out += in ? "<in/>" : "<out/>";
        out += "<ch c=\"" + std::to_string(ch & 0x7F) + "\"/>";
        out += "<spk inc_id=\"" + std::to_string(inc_id) + "\" inc_sid=\"" + std::to_string(inc_sid) + "\"/>";
        const std::string fnName = FuncCodeTable::Get().NameOf(fn);
        if (!fnName.empty())
            Tag(out, "fn", fnName);
    }
    out += "<count>" + std::to_string(data.size()) + "</count>";
    if (full) {
        if (dtype != DT_STRING) {
            out += "<min>";
            ValueElement(out, d.min, scaledType);
            out += "</min><max>";
            ValueElement(out, d.max, scaledType);
            out += "</max>";
        }
        out += "<def>";
        ValueElement(out, d.def, scaledType);
        out += "</def><init>";
        ValueElement(out, d.init, scaledType);
        out += "</init>";
    }
    out += "\n";
    out += InitDataOf(*this);
    out += "</object>";
    return out;
}

template std::string ObjectT<char>::WriteXml(bool, bool) const;
template std::string ObjectT<int>::WriteXml(bool, bool) const;
template std::string ObjectT<float>::WriteXml(bool, bool) const;

std::string WriteInitData(const ObjectO& object)
{
    if (auto* c = dynamic_cast<const ObjectT<char>*>(&object))
        return InitDataOf(*c);
    if (auto* i = dynamic_cast<const ObjectT<int>*>(&object))
        return InitDataOf(*i);
    if (auto* f = dynamic_cast<const ObjectT<float>*>(&object))
        return InitDataOf(*f);
    return {};
}

namespace {

// Documents are built in one buffer: copying a large document between
// temporaries costs more than writing it.
void AppendDeviceXML(std::string& out, const ObjectList& list, uint32_t mask, bool full, bool relative)
{
    // Grown geometrically: an exact reserve per list would copy the whole
    // buffer again for every list of a many-list document.
    const size_t want = out.size() + static_cast<size_t>(list.GetCount()) * (full ? 320 : 160) + 512;
    if (want > out.capacity())
        out.reserve(std::max(want, out.capacity() * 2));
    out += "<objectlist>\n";
    Tag(out, "desc", "Automatically generated");
    out += "\n<head>\n<deviceinfo>\n";
    Tag(out, "type", std::to_string(static_cast<uint32_t>(list.type)));
    out += '\n';
    Tag(out, "name", list.name);
    out += '\n';
    Tag(out, "swrev", list.swver);
    out += '\n';
    Tag(out, "hwrev", list.hwver);
    out += '\n';
    Tag(out, "guityp", list.guityp);
    out += '\n';
    Tag(out, "uid", std::to_string(list.uid));
    out += '\n';
    Tag(out, "usermode", list.usermode);
    out += "\n</deviceinfo>\n";
    Tag(out, "version", list.version);
    out += '\n';
    Tag(out, "author", list.author);
    out += '\n';
    Tag(out, "comment", list.comment);
    out += '\n';
    Tag(out, "name", list.name2);
    out += "\n</head>\n<body>\n";
    bool first = true;
    for (int i = 0; i < list.GetCount(); ++i) {
        const ObjectO& o = list[i];
        if (!o.Matches(mask))
            continue;
        if (!first)
            out += '\n';
        first = false;
        out += o.WriteXml(full, relative);
    }
    out += "\n</body>\n</objectlist>";
}

} // namespace

std::string WriteDeviceXML(const ObjectList& list, uint32_t mask, bool full, bool relative)
{
    std::string out;
    AppendDeviceXML(out, list, mask, full, relative);
    return out;
}

namespace {

const char kDeclarations[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE root>\r\n";

} // namespace

std::string WriteObjectList(const ObjectList& list, uint32_t mask, bool full, bool relative)
{
    std::string out = kDeclarations;
    out += "<root>\n";
    AppendDeviceXML(out, list, mask, full, relative);
    out += "\n</root>\n";
    return out;
}

std::string WriteObjectListFile(const DeviceObjectMap& map, uint32_t mask, bool full)
{
    std::string out = kDeclarations;
    out += "<root>\n<head>\n";
    Tag(out, "title", map.title);
    out += '\n';
    Tag(out, "version", map.version);
    out += '\n';
    Tag(out, "comment", map.comment);
    out += '\n';
    Tag(out, "intern_version", map.intern_version);
    out += "\n</head>\n";
    for (int i = 0; i < map.GetCount(); ++i)
        AppendDeviceXML(out, map[i], mask, full, false);
    out += "\n</root>\n";
    return out;
}
