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
// anything is allocated, and each parse has a budget in proportion to the size
// of the text it reads (see ObjectXmlParse): a short document cannot ask for
// millions of elements or thousands of template copies.

#include "model/DeviceObjectMap.h"
#include "model/LengthUnit.h"
#include "model/ObjectList.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Largest element count an object may take from a file.
constexpr int kMaxXmlElementCount = 1 << 20;

// The budget of one parse, in units of one value element (4 bytes). An object
// made costs kXmlObjectUnits on top of its elements, a list made costs
// kXmlListUnits on top of the template copied into it. A parse may spend
// kXmlBudgetBase plus kXmlUnitsPerByte per byte of its text, and never more
// than kXmlBudgetCap. The installed lists spend well under one unit per byte.
constexpr size_t kXmlObjectUnits = 32;
constexpr size_t kXmlListUnits = 64;
constexpr size_t kXmlBudgetBase = size_t{1} << 20;
constexpr size_t kXmlUnitsPerByte = 8;
constexpr size_t kXmlBudgetCap = size_t{1} << 26;

class ObjectXmlParse;
class ObjectListUndo;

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
    // The budget charged for what the reader allocates; none: unbounded
    // (only for texts the program wrote itself).
    ObjectXmlParse* parse = nullptr;
};

// One parse of a document: its name for messages, its budget and, for a
// multi-list document, a check of each list as soon as it is read. When the
// parse is refused, `error` says why, naming the source and the line.
class ObjectXmlParse {
public:
    // `source` names the document in messages (its file name); `inputBytes`
    // is the size of the text the budget is proportional to.
    explicit ObjectXmlParse(std::string source = "document", size_t inputBytes = 0);

    // Sets the budget for a text of that size (the text parsers do it).
    void SetInput(std::string_view text);
    // Sets the budget for a subtree already parsed, from the size of its content.
    void SetInput(const pugi::xml_node& subtree);

    // Takes `units` from the budget for what `at` asks; false (and the error
    // set) when the budget cannot pay for them, before anything is allocated.
    bool Charge(size_t units, const pugi::xml_node& at);
    // Records a refusal at `at`.
    void Fail(const std::string& why, const pugi::xml_node& at);

    size_t UnitsLeft() const { return unitsLeft_; }
    bool HasBudget() const { return budgetSet_; }

    // A reader that may stop and leave the text to the document reader
    // charges without recording a reason, and gives back what it charged.
    bool TryCharge(size_t units)
    {
        if (units > unitsLeft_)
            return false;
        unitsLeft_ -= units;
        return true;
    }
    struct State {
        size_t unitsLeft;
        std::string error;
    };
    State Save() const { return {unitsLeft_, error}; }
    void Restore(const State& state)
    {
        unitsLeft_ = state.unitsLeft;
        error = state.error;
    }

    std::string source;
    // Called with each list of a multi-list document before the next one is
    // read; false refuses the document (with `why` as the error).
    std::function<bool(const ObjectList& list, std::string& why)> acceptList;
    std::string error;

    // A text is read in one pass without a document tree where it can be,
    // and by the document reader where it cannot (or when `treeOnly` is
    // set); both give the same result. Set after the parse: whether the
    // one-pass reader read it.
    bool treeOnly = false;
    bool readInOnePass = false;

    // A body of at least `parallelBytes` (counted to its end tag) is
    // read by the one-pass reader on up to `parallelThreads` threads (0: on
    // one per processor of the process's affinity, never more than 8, or on
    // one thread, whichever ParallelReadChoice found faster in this process),
    // each taking a run of whole `object`
    // elements into a list of its own, with an even share of the budget.
    // Whatever the threads cannot read exactly as one reader would (another
    // element than an object, a key read twice, a share overspent, a mask
    // that may leave objects out) is read on one thread, with the same result. Set after the parse: the
    // threads that read the last body (1: read on one, or the text was left
    // to the document reader).
    size_t parallelBytes = size_t{1} << 20;
    int parallelThreads = 0;
    int threadsUsed = 1;

    // Set by ParseObjectList while it reads into the caller's list: what the
    // read changes there is kept, so a failed read can be undone.
    ObjectListUndo* undo = nullptr;

private:
    std::string_view text_;
    size_t unitsLeft_ = 0;
    bool budgetSet_ = false;
};

// Result codes of the readers.
enum ObjectXmlResult : int {
    OX_OK = 0,
    OX_FAILED = -1,
};

// Parses text as an object-list document. The result is false (and the
// document empty) for malformed text.
bool LoadObjectXmlDocument(pugi::xml_document& doc, std::string_view text);

// Every parser takes an optional ObjectXmlParse; without one it makes its own
// (named "document"), so every parse has a budget: from the size of the text,
// or for a node from the size of its subtree's content. A parse past its
// budget fails before allocating, with the reason logged.

// Single-list document into `list`. 0, or -1 (malformed text, first element not
// `root`, an object that failed, the budget spent). A read that fails leaves
// `list` as it was: its head, its objects and their values; objects it held
// keep their addresses (subscribers may point at them).
int ParseObjectList(ObjectList& list, std::string_view text, uint32_t mask, bool create,
                    int lengthUnit = GetLengthUnit(), ObjectXmlParse* parse = nullptr);
int ParseObjectList(ObjectList& list, const pugi::xml_node& document, uint32_t mask, bool create,
                    int lengthUnit = GetLengthUnit(), ObjectXmlParse* parse = nullptr);

// Multi-list document into `map` (its lists and its head texts). With a
// template each list starts as a copy of it with every clean bit cleared. On
// failure `map` is left as it was.
int ParseObjectListFile(DeviceObjectMap& map, std::string_view text, uint32_t mask, const ObjectList* templ,
                        bool create, int lengthUnit = GetLengthUnit(), ObjectXmlParse* parse = nullptr);
int ParseObjectListFile(DeviceObjectMap& map, const pugi::xml_node& document, uint32_t mask, const ObjectList* templ,
                        bool create, int lengthUnit = GetLengthUnit(), ObjectXmlParse* parse = nullptr);

// The content of one `objectlist` element into `list`.
int ParseDeviceXML(ObjectList& list, const pugi::xml_node& objectlist, uint32_t mask, bool create,
                   int lengthUnit = GetLengthUnit(), ObjectXmlParse* parse = nullptr);

// One `object` element into `list`: 0 (read or passed over), -1 failed.
int CreateObjectByDtype(ObjectList& list, const pugi::xml_node& object, uint32_t mask, bool create,
                        int lengthUnit = GetLengthUnit(), ObjectXmlParse* parse = nullptr);

// A complete single-list document with one `objectlist` element.
std::string WriteObjectList(const ObjectList& list, uint32_t mask, bool full, bool relative);
// A complete multi-list document.
std::string WriteObjectListFile(const DeviceObjectMap& map, uint32_t mask, bool full);
// One `objectlist` element for embedding.
std::string WriteDeviceXML(const ObjectList& list, uint32_t mask, bool full, bool relative);
// The `initial` element of an object, or nothing (a text without elements).
std::string WriteInitData(const ObjectO& object);
