#pragma once
// The object-list XML form: parameter objects, object lists and device maps
// to and from text.
//
// Three kinds of document use it: a single-list document (`root` holding
// `objectlist` elements, all read into one list: presets, settings, speakers,
// virtual objects), a multi-list document (`root` with a file `head` and one
// `objectlist` per list: libraries, group objects, the installed lists), and an
// `objectlist` element embedded in another document (system files).
//
// A 32-bit mask is tested against each object's flag word: only objects whose
// flag word shares a bit with it are read or written (-1 selects all). A
// reader with `create` makes new objects with their description (installed
// lists, libraries); without it, it only updates objects the list already
// holds, and then only their values: a user's file cannot change the flags,
// limits or fixed element counts of live objects.
//
// Documents are parsed without DTD or entity processing. Every document
// written is well-formed UTF-8. Counts read from a file are bounded before
// anything is allocated.

#include "model/DeviceObjectMap.h"
#include "model/LengthUnit.h"
#include "model/ObjectList.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

// Largest element count an object may take from a file.
constexpr int kMaxXmlElementCount = 1 << 20;

// What one object reader works with; passed down to ObjectT<T>::ReadXml.
class ObjectXmlReader {
public:
    explicit ObjectXmlReader(int lengthUnit_ = GetLengthUnit()) : lengthUnit(lengthUnit_) {}

    int lengthUnit;
    // Scale of the int reader: 1 plain, 10 gain and temp, 1000 quali, 100 voltage.
    int scale = 1;
    // Update of a live object: elements only.
    bool valuesOnly = false;
    // Where the attributes come from when not from the element itself (the
    // copy form takes its name from its `copy` child).
    pugi::xml_node attributes;
};

// Result codes of the readers.
enum ObjectXmlResult : int {
    OX_OK = 0,
    OX_FAILED = -1,
};

// Parses text as an object-list document. The result is false (and the
// document empty) for malformed text.
bool LoadObjectXmlDocument(pugi::xml_document& doc, std::string_view text);

// Single-list document into `list`. 0, or -1 (malformed text, first element not
// `root`, an object that failed); objects read before a failure stay.
int ParseObjectList(ObjectList& list, std::string_view text, uint32_t mask, bool create,
                    int lengthUnit = GetLengthUnit());
int ParseObjectList(ObjectList& list, const pugi::xml_node& document, uint32_t mask, bool create,
                    int lengthUnit = GetLengthUnit());

// Multi-list document into `map` (its lists and its head texts). With a
// template each list starts as a copy of it with every clean bit cleared.
int ParseObjectListFile(DeviceObjectMap& map, std::string_view text, uint32_t mask, const ObjectList* templ,
                        bool create, int lengthUnit = GetLengthUnit());
int ParseObjectListFile(DeviceObjectMap& map, const pugi::xml_node& document, uint32_t mask, const ObjectList* templ,
                        bool create, int lengthUnit = GetLengthUnit());

// The content of one `objectlist` element into `list`.
int ParseDeviceXML(ObjectList& list, const pugi::xml_node& objectlist, uint32_t mask, bool create,
                   int lengthUnit = GetLengthUnit());

// One `object` element into `list`: 0 (read or passed over), -1 failed.
int CreateObjectByDtype(ObjectList& list, const pugi::xml_node& object, uint32_t mask, bool create,
                        int lengthUnit = GetLengthUnit());

// A complete single-list document with one `objectlist` element.
std::string WriteObjectList(const ObjectList& list, uint32_t mask, bool full, bool relative);
// A complete multi-list document.
std::string WriteObjectListFile(const DeviceObjectMap& map, uint32_t mask, bool full);
// One `objectlist` element for embedding.
std::string WriteDeviceXML(const ObjectList& list, uint32_t mask, bool full, bool relative);
// The `initial` element of an object, or nothing (a text without elements).
std::string WriteInitData(const ObjectO& object);

// XML character data of a text: reserved characters as references, control
// characters that XML cannot carry replaced by U+FFFD, bytes that are not
// UTF-8 taken as Latin-1, so the result is always well-formed UTF-8.
void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute);
