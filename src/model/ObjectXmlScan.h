#pragma once
// A one-pass reader of the plain XML the object-list writers produce, for
// reading large lists without building a document tree.
//
// It accepts only a strict subset of XML whose meaning is beyond doubt: ASCII
// names; attribute values without '<', '&' or control characters; texts
// without '&', CR or control characters other than tab and line feed (blank
// texts are passed over); comments; processing instructions and a document
// type without internal subset before the root; matching end tags; only
// blanks and comments after the root. Whatever else it meets (references,
// CDATA, text beside child elements, a byte-order mark, a text cut short)
// makes it give up, and the caller reads the text with the full parser: this
// reader never decides that a text is malformed, only that it is not one of
// the texts it reads.
//
// The elements the caller reads are built, one subtree at a time, into a
// small tree that is reused; its names and values point into the text, with
// their lengths, so nothing is copied. An element in the plainest form, as
// the writers put it, the caller may instead read straight from the text,
// step by step, going back to build it where a step does not match.

#include <pugixml.hpp>

#include <array>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace objectxml {

// The classes of the characters the reader tells apart.
namespace chars {

enum : uint8_t {
    kSpace = 1,     // blanks between markup (and a blank text)
    kNameStart = 2, // first character of a name
    kName = 4,      // any character of a name
    kTextBad = 8,   // a text holding it is left to the full parser
    kAttrBad = 16,  // an attribute value holding it is left to the full parser
    kPlainText = 32,  // a character of a text that is neither blank nor left to the full parser
    kPlainValue = 64, // a character of an attribute value in double quotes, not its end
};

constexpr std::array<uint8_t, 256> MakeTable()
{
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = kTextBad | kAttrBad;
    t['\t'] = kSpace | kAttrBad;
    t['\n'] = kSpace | kAttrBad;
    t['\r'] = kSpace | kAttrBad | kTextBad; // line ends are normalised
    t[' '] = kSpace;
    t['&'] = kTextBad | kAttrBad; // references are decoded
    t['<'] = kAttrBad;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = kNameStart | kName;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = kNameStart | kName;
    t['_'] = kNameStart | kName;
    t[':'] = kName;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = kName;
    t['-'] = kName;
    t['.'] = kName;
    for (int c = 0x21; c < 0x100; ++c)
        if (c != '<' && c != '&')
            t[c] |= kPlainText;
    for (int c = 0x20; c < 0x100; ++c)
        if (c != '"' && !(t[c] & kAttrBad))
            t[c] |= kPlainValue;
    return t;
}

inline constexpr std::array<uint8_t, 256> kTable = MakeTable();

inline bool Has(char c, uint8_t cls)
{
    return (kTable[static_cast<unsigned char>(c)] & cls) != 0;
}

// Up to the next markup from q (or to end): where it is, with the classes of
// the characters passed, any of them into `any` and all of them into `all`.
// Built into its callers: it runs for every text of a list.
[[gnu::always_inline]] inline const char* ScanToMarkup(const char* q, const char* end, uint8_t& any, uint8_t& all)
{
    while (q < end && *q != '<') {
        const uint8_t c = kTable[static_cast<unsigned char>(*q)];
        any |= c;
        all &= c;
        ++q;
    }
    return q;
}

} // namespace chars

class LightTree {
public:
    // Names and values point into the text read: nothing is copied, and
    // each comes with its length (the text need not hold a NUL after it).
    struct Node {
        const char* name = "";
        uint32_t nameSize = 0;
        uint32_t valueSize = 0;
        const char* value = ""; // the element's text, or ""
        int32_t firstChild = -1;
        int32_t lastChild = -1;
        int32_t nextSibling = -1;
        int32_t firstAttr = -1;
    };
    struct Attr {
        const char* name = "";
        const char* value = "";
        uint32_t nameSize = 0;
        uint32_t valueSize = 0;
        int32_t next = -1;
    };

    void Clear()
    {
        nodes.clear();
        attrs.clear();
    }

    std::vector<Node> nodes;
    std::vector<Attr> attrs;
};

// The few calls of pugi::xml_attribute the object readers use.
class LightAttribute {
public:
    LightAttribute() = default;
    LightAttribute(const LightTree* t, int32_t i) : t_(t), i_(i) {}
    explicit operator bool() const { return i_ >= 0; }
    // Names and values with their lengths, pointing into the text.
    std::string_view name() const
    {
        const LightTree::Attr& a = t_->attrs[static_cast<size_t>(i_)];
        return std::string_view(a.name, a.nameSize);
    }
    std::string_view value() const
    {
        const LightTree::Attr& a = t_->attrs[static_cast<size_t>(i_)];
        return std::string_view(a.value, a.valueSize);
    }
    LightAttribute next_attribute() const { return {t_, t_->attrs[static_cast<size_t>(i_)].next}; }

private:
    const LightTree* t_ = nullptr;
    int32_t i_ = -1;
};

// The few calls of pugi::xml_node the object readers use. Every node is an
// element: texts are kept in their element (an element holds either a text
// or child elements, never both).
class LightNode {
public:
    LightNode() = default;
    LightNode(const LightTree* t, int32_t i) : t_(t), i_(i) {}
    explicit operator bool() const { return i_ >= 0; }
    pugi::xml_node_type type() const { return i_ >= 0 ? pugi::node_element : pugi::node_null; }
    // The name and the text with their lengths, pointing into the text.
    std::string_view name() const { return i_ >= 0 ? std::string_view(At().name, At().nameSize) : std::string_view(); }
    std::string_view child_text() const
    {
        return i_ >= 0 ? std::string_view(At().value, At().valueSize) : std::string_view();
    }
    LightNode first_child() const { return {t_, i_ >= 0 ? At().firstChild : -1}; }
    LightNode next_sibling() const { return {t_, i_ >= 0 ? At().nextSibling : -1}; }
    LightAttribute first_attribute() const { return {t_, i_ >= 0 ? At().firstAttr : -1}; }

private:
    const LightTree::Node& At() const { return t_->nodes[static_cast<size_t>(i_)]; }

    const LightTree* t_ = nullptr;
    int32_t i_ = -1;
};

class LightScanner {
public:
    explicit LightScanner(std::string_view text);

    // Passes over what may stand before the root element and reads the root's
    // start tag; false gives up.
    bool Prolog();

    enum class Next { Child, End, GiveUp };
    // In the content of the open element `parent`: passes blanks and comments
    // and reads the next child's start tag (Child: see TagName, SelfClosed),
    // or the element's end tag (End). A text that is not blank gives up: the
    // levels above the objects hold elements only.
    Next NextChild(std::string_view parent);

    // The start tag read last.
    std::string_view TagName() const { return tagName_; }
    bool SelfClosed() const { return selfClosed_; }
    // The attributes of the start tag NextChild read, until its element is
    // built or passed over.
    LightAttribute TagAttributes() const { return {&tagTree_, firstAttr_}; }

    // Builds the element whose start tag was read last, with its whole
    // content, into `tree` (cleared first; the element is node 0). False
    // gives up.
    bool BuildElement(LightTree& tree);
    // Passes over the element whose start tag was read last.
    bool SkipElement() { return BuildElement(scratch_); }

    // Steps over the plainest form of markup, for a reader that reads an
    // element it knows without building it: each step takes only the form it
    // names and answers false for anything else, leaving the reader where it
    // stood; the caller then goes back to the element's start and builds it.
    struct PlainTag {
        static constexpr int kMaxAttrs = 4;
        std::string_view name;
        bool selfClosed = false;
        int attrCount = 0;
        std::string_view attrName[kMaxAttrs];
        std::string_view attrValue[kMaxAttrs];
        // The value of the first attribute of that name.
        const std::string_view* Attr(std::string_view n) const
        {
            for (int i = 0; i < attrCount; ++i)
                if (SameName(attrName[i], n))
                    return &attrValue[i];
            return nullptr;
        }
    };
    // Names are short: compared in place rather than by a library call.
    static bool SameName(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    enum class Plain { Start, End, No };
    // Blanks, then a start tag (Start, see PlainStartTag) or "</" (End, the
    // reader after it); No for anything else, the reader where it stood.
    Plain PlainNext(PlainTag& tag);
    // Blanks, then a start tag: '<', a name, attributes each written as a
    // blank, a name, '=' and a value in double quotes, then '>' or "/>".
    bool PlainStartTag(PlainTag& tag);
    // Blanks, then "</": true, the reader after the "</".
    bool PlainAtEndTag();
    // After "</": the name and '>'.
    bool PlainEndTagName(std::string_view name);
    // The text up to the next '<', which must be the end tag of `name`; an
    // empty or blank text gives an empty view (the reader ignores blank text).
    bool PlainText(std::string_view name, std::string_view& text);

    // The literal markup `lit` at the reader: true and the reader past it.
    // Markup a writer always puts the same way is taken whole, in a few
    // word comparisons, instead of a character at a time.
    template <size_t N> bool Literal(const char (&lit)[N])
    {
        constexpr size_t n = N - 1;
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, lit, n) != 0)
            return false;
        p_ += n;
        return true;
    }
    // An attribute value up to its closing double quote, the reader past
    // the quote; false, the reader where it stood, for a value the one-pass
    // reader does not read.
    bool QuotedValue(std::string_view& value);
    // The text up to the next '<', the reader there; a blank text gives an
    // empty view. False, the reader where it stood, for a text the one-pass
    // reader does not read.
    bool TextUpTo(std::string_view& text);

    // After the root's end tag: true when only blanks and comments follow.
    bool Epilog();

    // Passes blanks.
    void PassBlanks();
    // Passes blanks; true when the text ends there.
    bool AtEnd();
    // Where the reader stands in the text, and a move to a place another
    // reader over a part of the same text reached.
    const char* Pos() const { return p_; }
    void SetPos(const char* p) { p_ = p; }

private:
    // Reads a start tag whose name starts at the reader; its attributes go
    // to the end of `attrs`, linked in their order (firstAttr_: the first,
    // -1 for none).
    bool ReadStartTag(std::vector<LightTree::Attr>& attrs);
    bool SkipComment();
    // `nameInText`: the name points into the text read (a start tag's), not
    // elsewhere (a caller's literal).
    bool ReadEndTag(std::string_view name, bool nameInText);
    bool BuildContent(LightTree& tree, int32_t node, std::string_view name, int depth);
    int32_t AddNode(LightTree& tree, int32_t parent);

    const char* p_;
    const char* end_;
    std::string_view tagName_;
    bool selfClosed_ = false;
    int32_t firstAttr_ = -1;
    // The attributes of a start tag read outside an element being built;
    // they become the attributes of the element built from it.
    LightTree tagTree_;
    LightTree scratch_;
};

// Built into the callers: a writer's values are read a few at a time, in
// every object.
[[gnu::always_inline]] inline bool LightScanner::QuotedValue(std::string_view& value)
{
    const char* q = p_;
    while (q < end_ && chars::Has(*q, chars::kPlainValue))
        ++q;
    // Stopped at the quote, or at a character the one-pass reader leaves.
    if (q >= end_ || *q != '"')
        return false;
    value = std::string_view(p_, static_cast<size_t>(q - p_));
    p_ = q + 1;
    return true;
}

[[gnu::always_inline]] inline bool LightScanner::TextUpTo(std::string_view& text)
{
    const char* q = p_;
    // The values a writer puts: no blank, nothing to decode, one test a character.
    while (q < end_ && chars::Has(*q, chars::kPlainText))
        ++q;
    if (q < end_ && *q == '<') {
        text = std::string_view(p_, static_cast<size_t>(q - p_));
        p_ = q;
        return true;
    }
    uint8_t classes = 0, blank = chars::kSpace;
    q = chars::ScanToMarkup(p_, end_, classes, blank);
    if (q >= end_)
        return false;
    if (q == p_ || blank) {
        text = {};
    } else {
        if (classes & chars::kTextBad)
            return false;
        text = std::string_view(p_, static_cast<size_t>(q - p_));
    }
    p_ = q;
    return true;
}

} // namespace objectxml
