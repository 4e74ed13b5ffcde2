// The document reader of object lists and the entry points of every read:
// the one-pass reader first where it may run, the document reader otherwise.

#include "model/ObjectXmlListRead.h"
#include "model/ObjectXmlOnePass.h"

// ---------------------------------------------------------------- readers

bool LoadObjectXmlDocument(pugi::xml_document& doc, std::string_view text)
{
    // Default parsing: no DTD, no entities beyond the five predefined ones and
    // character references; a document type declaration is passed over.
    // The text of an element without children is kept in the element itself
    // rather than in a node of its own: half the nodes of an object list are
    // such texts, and the reader takes every text through child_value(),
    // which finds it either way.
    const unsigned options = pugi::parse_default | pugi::parse_embed_pcdata;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!r) {
        doc.reset();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the budget

namespace {

size_t BudgetFor(size_t inputBytes)
{
    const size_t perByte = inputBytes > kXmlBudgetCap / kXmlUnitsPerByte ? kXmlBudgetCap : inputBytes * kXmlUnitsPerByte;
    return std::min(kXmlBudgetCap, kXmlBudgetBase + perByte);
}

// The size of a subtree's text as written without blanks: names, values and
// attributes plus the least markup around them. A lower bound of the text it
// was parsed from, so a budget taken from it is never larger.
size_t ContentSize(const pugi::xml_node& top)
{
    size_t size = 0;
    pugi::xml_node n = top;
    while (n) {
        size += std::strlen(n.name()) + std::strlen(n.value()) + 2;
        // A text kept in its element counts as the node it would otherwise be.
        if (n.type() == pugi::node_element && *n.value())
            size += 2;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            size += std::strlen(a.name()) + std::strlen(a.value()) + 4;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != top && !n.next_sibling())
            n = n.parent();
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
    return size;
}

} // namespace

ObjectXmlParse::ObjectXmlParse(std::string source_, size_t inputBytes) : source(std::move(source_))
{
    if (inputBytes > 0) {
        unitsLeft_ = BudgetFor(inputBytes);
        budgetSet_ = true;
    }
}

void ObjectXmlParse::SetInput(std::string_view text)
{
    text_ = text;
    unitsLeft_ = BudgetFor(text.size());
    budgetSet_ = true;
}

void ObjectXmlParse::SetInput(const pugi::xml_node& subtree)
{
    unitsLeft_ = BudgetFor(ContentSize(subtree));
    budgetSet_ = true;
}

void ObjectXmlParse::Fail(const std::string& why, const pugi::xml_node& at)
{
    if (!error.empty())
        return; // the first reason is the one that counts
    error = source;
    const ptrdiff_t offset = at ? at.offset_debug() : -1;
    if (offset >= 0 && static_cast<size_t>(offset) <= text_.size() && !text_.empty()) {
        const size_t line = 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + offset, '\n'));
        error += ", line " + std::to_string(line);
    } else if (offset >= 0) {
        error += ", offset " + std::to_string(offset);
    }
    error += ": " + why;
}

bool ObjectXmlParse::Charge(size_t units, const pugi::xml_node& at)
{
    if (units <= unitsLeft_) {
        unitsLeft_ -= units;
        return true;
    }
    unitsLeft_ = 0;
    Fail(std::string("<") + (at ? at.name() : "") + "> asks for more memory than a document of this size may take",
         at);
    return false;
}

namespace {

pugi::xml_node RootOf(const pugi::xml_node& document)
{
    if (document.type() == pugi::node_element)
        return Is(document.name(), "root") ? document : pugi::xml_node();
    pugi::xml_node first = FirstElement(document);
    if (!first || !Is(first.name(), "root"))
        return {};
    return first;
}

} // namespace

namespace {

int ReadDeviceXml(ObjectList& list, const pugi::xml_node& objectlist, uint32_t mask, bool create, int lengthUnit,
                  ObjectXmlParse& parse)
{
    for (pugi::xml_node n = objectlist.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const char* tag = n.name();
        if (Is(tag, "head")) {
            ReadListHead(list, n);
        } else if (Is(tag, "body")) {
            if (create) {
                // One slot per child of the body, bounded by the text's size.
                // Their names are not read here: each would be a first touch
                // of the text of a large list, paid again by the read below.
                size_t objects = 0;
                for (pugi::xml_node b = n.first_child(); b; b = b.next_sibling())
                    ++objects;
                list.Reserve(static_cast<size_t>(list.GetCount()) + objects);
            }
            for (pugi::xml_node b = n.first_child(); b; b = b.next_sibling()) {
                if (b.type() != pugi::node_element)
                    continue;
                const char* bt = b.name();
                if (Is(bt, "object")) {
                    if (ReadObjectElement(list, b, mask, create, lengthUnit, parse) < 0)
                        return OX_FAILED;
                } else if (Is(bt, "objectgroup")) {
                    if (ReadBodyObjects(list, b, mask, create, lengthUnit, parse) < 0)
                        return OX_FAILED;
                }
            }
        }
    }
    return OX_OK;
}

int ReadObjectList(ObjectList& list, const pugi::xml_node& document, uint32_t mask, bool create, int lengthUnit,
                   ObjectXmlParse& parse)
{
    pugi::xml_node root = RootOf(document);
    if (!root) {
        parse.Fail("not an object list (no root element)", document);
        return OX_FAILED;
    }
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && Is(n.name(), "objectlist"))
            if (ReadDeviceXml(list, n, mask, create, lengthUnit, parse) < 0)
                return OX_FAILED;
    return OX_OK;
}

int ReadObjectListFile(DeviceObjectMap& map, const pugi::xml_node& document, uint32_t mask, const ObjectList* templ,
                       bool create, int lengthUnit, ObjectXmlParse& parse)
{
    pugi::xml_node root = RootOf(document);
    if (!root) {
        parse.Fail("not an object list (no root element)", document);
        return OX_FAILED;
    }
    // Read into a map of its own: a refused document leaves nothing behind.
    DeviceObjectMap staged;
    const size_t templateUnits = templ ? ListUnits(*templ) : kXmlListUnits;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const char* tag = n.name();
        if (Is(tag, "head")) {
            ReadFileHead(staged, n);
        } else if (Is(tag, "objectlist")) {
            // A template copy costs the whole template, however short the element.
            if (!parse.Charge(templateUnits, n))
                return OX_FAILED;
            auto list = StartList(templ);
            if (ReadDeviceXml(*list, n, mask, create, lengthUnit, parse) < 0)
                return OX_FAILED;
            std::string why;
            if (parse.acceptList && !parse.acceptList(*list, why)) {
                parse.Fail(why.empty() ? "list refused" : why, n);
                return OX_FAILED;
            }
            const uint32_t key = static_cast<uint32_t>(list->type);
            staged.Add(key, std::move(list));
        }
    }
    TakeStaged(map, staged);
    return OX_OK;
}

// Runs one parse with the caller's context or one of its own, with a budget
// from `input` when none is set; the reason of a refusal goes to the log.
template <class Input, class Read> int RunParse(ObjectXmlParse* parse, const Input& input, Read read)
{
    ObjectXmlParse own;
    ObjectXmlParse& p = parse ? *parse : own;
    if (!p.HasBudget())
        p.SetInput(input);
    const int r = read(p);
    if (r < 0 && !p.error.empty())
        LogAt(LOG_WARNING, "object list refused: " + p.error);
    return r;
}

} // namespace

int CreateObjectByDtype(ObjectList& list, const pugi::xml_node& object, uint32_t mask, bool create, int lengthUnit,
                        ObjectXmlParse* parse)
{
    return RunParse(parse, object, [&](ObjectXmlParse& p) {
        return ReadObjectElement(list, object, mask, create, lengthUnit, p);
    });
}

int ParseDeviceXML(ObjectList& list, const pugi::xml_node& objectlist, uint32_t mask, bool create, int lengthUnit,
                   ObjectXmlParse* parse)
{
    return RunParse(parse, objectlist, [&](ObjectXmlParse& p) {
        return ReadDeviceXml(list, objectlist, mask, create, lengthUnit, p);
    });
}

namespace {

// The tree reader into the caller's list, undone when it fails.
int ReadObjectListUndoable(ObjectList& list, const pugi::xml_node& document, uint32_t mask, bool create,
                           int lengthUnit, ObjectXmlParse& p)
{
    ObjectListUndo undo(list);
    ObjectListUndo* const outer = p.undo;
    p.undo = &undo;
    const int r = ReadObjectList(list, document, mask, create, lengthUnit, p);
    p.undo = outer;
    if (r < 0)
        undo.Rollback();
    return r;
}

} // namespace

int ParseObjectList(ObjectList& list, const pugi::xml_node& document, uint32_t mask, bool create, int lengthUnit,
                    ObjectXmlParse* parse)
{
    return RunParse(parse, document, [&](ObjectXmlParse& p) {
        return ReadObjectListUndoable(list, document, mask, create, lengthUnit, p);
    });
}

int ParseObjectList(ObjectList& list, std::string_view text, uint32_t mask, bool create, int lengthUnit,
                    ObjectXmlParse* parse)
{
    return RunParse(parse, text, [&](ObjectXmlParse& p) {
        p.readInOnePass = false;
        p.threadsUsed = 1;
        // The one-pass reader may stop half-way: it runs only where what it
        // read can be undone, into a list that starts without objects.
        if (!p.treeOnly && list.GetCount() == 0) {
            const ObjectList before(list);
            const ObjectXmlParse::State state = p.Save();
            if (ReadObjectListInOnePass(list, text, mask, create, lengthUnit, p)) {
                p.readInOnePass = true;
                return static_cast<int>(OX_OK);
            }
            list = before;
            p.Restore(state);
            p.threadsUsed = 1;
        }
        pugi::xml_document doc;
        if (!LoadObjectXmlDocument(doc, text)) {
            p.Fail("malformed XML", {});
            return static_cast<int>(OX_FAILED);
        }
        return ReadObjectListUndoable(list, doc, mask, create, lengthUnit, p);
    });
}

int ParseObjectListFile(DeviceObjectMap& map, const pugi::xml_node& document, uint32_t mask, const ObjectList* templ,
                        bool create, int lengthUnit, ObjectXmlParse* parse)
{
    return RunParse(parse, document, [&](ObjectXmlParse& p) {
        return ReadObjectListFile(map, document, mask, templ, create, lengthUnit, p);
    });
}

int ParseObjectListFile(DeviceObjectMap& map, std::string_view text, uint32_t mask, const ObjectList* templ,
                        bool create, int lengthUnit, ObjectXmlParse* parse)
{
    return RunParse(parse, text, [&](ObjectXmlParse& p) {
        p.readInOnePass = false;
        p.threadsUsed = 1;
        // A check of each list may do more than answer; it is called by the
        // document reader only, once per list.
        if (!p.treeOnly && !p.acceptList) {
            const ObjectXmlParse::State state = p.Save();
            DeviceObjectMap staged;
            if (ReadObjectListFileInOnePass(staged, templ, text, mask, create, lengthUnit, p)) {
                TakeStaged(map, staged);
                p.readInOnePass = true;
                return static_cast<int>(OX_OK);
            }
            p.Restore(state);
            p.threadsUsed = 1;
        }
        pugi::xml_document doc;
        if (!LoadObjectXmlDocument(doc, text)) {
            p.Fail("malformed XML", {});
            return static_cast<int>(OX_FAILED);
        }
        return ReadObjectListFile(map, doc, mask, templ, create, lengthUnit, p);
    });
}
