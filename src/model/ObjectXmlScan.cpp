#include "model/ObjectXmlScan.h"

#include <array>
#include <bit>
#include <cstring>

namespace objectxml {

namespace {

using namespace chars;

// The first character from q on that is not of the class `cls`, or `end`.
// Four at a time while there are four: names and blanks are short, and a
// test of the end per character costs as much as the test of the character.
inline const char* SkipWhile(const char* q, const char* end, uint8_t cls)
{
    while (end - q >= 4) {
        if (!Has(q[0], cls))
            return q;
        if (!Has(q[1], cls))
            return q + 1;
        if (!Has(q[2], cls))
            return q + 2;
        if (!Has(q[3], cls))
            return q + 3;
        q += 4;
    }
    while (q < end && Has(*q, cls))
        ++q;
    return q;
}

// Nesting deeper than any object list: such a text goes to the full parser.
constexpr int kMaxDepth = 32;

} // namespace

LightScanner::LightScanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

bool LightScanner::SkipComment()
{
    // At "<!--": the comment ends at the first "-->" after it.
    const char* q = p_ + 4;
    while (true) {
        q = static_cast<const char*>(std::memchr(q, '-', static_cast<size_t>(end_ - q)));
        if (!q || end_ - q < 3)
            return false;
        if (q[1] == '-' && q[2] == '>') {
            // The full parser ends a comment at a NUL byte, as a broken one.
            if (std::memchr(p_, '\0', static_cast<size_t>(q - p_)))
                return false;
            p_ = q + 3;
            return true;
        }
        ++q;
    }
}

bool LightScanner::Prolog()
{
    const char* const start = p_;
    bool doctype = false;
    while (true) {
        while (p_ < end_ && Has(*p_, kSpace))
            ++p_;
        if (end_ - p_ < 2 || *p_ != '<')
            return false;
        const char c = p_[1];
        if (c == '?') {
            // A processing instruction or the declaration: a name, then
            // anything up to "?>".
            const char* q = p_ + 2;
            if (q >= end_ || !Has(*q, kNameStart))
                return false;
            while (q < end_ && Has(*q, kName))
                ++q;
            // The declaration only where it belongs, at the very start.
            if (q - p_ == 5 && (p_[2] | 0x20) == 'x' && (p_[3] | 0x20) == 'm' && (p_[4] | 0x20) == 'l' &&
                p_ != start)
                return false;
            if (q >= end_ || (!Has(*q, kSpace) && *q != '?'))
                return false;
            while (true) {
                q = static_cast<const char*>(std::memchr(q, '?', static_cast<size_t>(end_ - q)));
                if (!q || end_ - q < 2)
                    return false;
                if (q[1] == '>') {
                    if (std::memchr(p_, '\0', static_cast<size_t>(q - p_)))
                        return false;
                    break;
                }
                ++q;
            }
            p_ = q + 2;
        } else if (c == '!') {
            if (end_ - p_ >= 4 && p_[2] == '-' && p_[3] == '-') {
                if (!SkipComment())
                    return false;
                continue;
            }
            static constexpr std::string_view kDoctype = "<!DOCTYPE";
            if (doctype || static_cast<size_t>(end_ - p_) <= kDoctype.size() ||
                std::string_view(p_, kDoctype.size()) != kDoctype || !Has(p_[kDoctype.size()], kSpace))
                return false;
            // Only the plain form: no internal subset, no quoted identifiers.
            const char* q = p_ + kDoctype.size();
            while (q < end_ && *q != '>') {
                if (*q == '[' || *q == ']' || *q == '<' || *q == '"' || *q == '\'' || *q == '\0')
                    return false;
                ++q;
            }
            if (q >= end_)
                return false;
            p_ = q + 1;
            doctype = true;
        } else if (Has(c, kNameStart)) {
            ++p_;
            tagTree_.attrs.clear();
            return ReadStartTag(tagTree_.attrs);
        } else {
            return false;
        }
    }
}

bool LightScanner::ReadStartTag(std::vector<LightTree::Attr>& attrs)
{
    // p_ at the first character of the name.
    const char* q = SkipWhile(p_, end_, kName);
    tagName_ = std::string_view(p_, static_cast<size_t>(q - p_));
    firstAttr_ = -1;
    while (true) {
        if (q >= end_)
            return false;
        if (*q == '>') {
            p_ = q + 1;
            selfClosed_ = false;
            return true;
        }
        if (*q == '/') {
            if (end_ - q < 2 || q[1] != '>')
                return false;
            p_ = q + 2;
            selfClosed_ = true;
            return true;
        }
        // Attributes stand apart from the name and from each other.
        if (!Has(*q, kSpace))
            return false;
        while (q < end_ && Has(*q, kSpace))
            ++q;
        if (q >= end_)
            return false;
        if (*q == '>' || *q == '/')
            continue;
        if (!Has(*q, kNameStart))
            return false;
        const char* name = q;
        q = SkipWhile(q, end_, kName);
        const auto nameSize = static_cast<uint32_t>(q - name);
        while (q < end_ && Has(*q, kSpace))
            ++q;
        if (q >= end_ || *q != '=')
            return false;
        ++q;
        while (q < end_ && Has(*q, kSpace))
            ++q;
        if (q >= end_ || (*q != '"' && *q != '\''))
            return false;
        const char quote = *q++;
        const char* value = q;
        while (q < end_ && *q != quote) {
            if (Has(*q, kAttrBad))
                return false;
            ++q;
        }
        if (q >= end_)
            return false;
        // Linked as they come: the attributes of one tag lie side by side.
        const auto index = static_cast<int32_t>(attrs.size());
        if (firstAttr_ < 0)
            firstAttr_ = index;
        else
            attrs.back().next = index;
        attrs.push_back({name, value, nameSize, static_cast<uint32_t>(q - value), -1});
        ++q;
    }
}

bool LightScanner::ReadEndTag(std::string_view name, bool nameInText)
{
    // p_ after "</".
    const size_t n = name.size();
    if (static_cast<size_t>(end_ - p_) < n)
        return false;
    // A name read from the same text: where eight bytes follow both, one
    // comparison of the first eight covers the names of an object list.
    if (std::endian::native == std::endian::little && nameInText && n <= 8 && end_ - p_ >= 8 &&
        end_ - name.data() >= 8) {
        uint64_t a, b;
        std::memcpy(&a, p_, 8);
        std::memcpy(&b, name.data(), 8);
        const uint64_t keep = n == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
        if (((a ^ b) & keep) != 0)
            return false;
    } else if (std::memcmp(p_, name.data(), n) != 0) {
        return false;
    }
    const char* q = p_ + n;
    while (q < end_ && Has(*q, kSpace))
        ++q;
    if (q >= end_ || *q != '>')
        return false;
    p_ = q + 1;
    return true;
}

LightScanner::Next LightScanner::NextChild(std::string_view parent)
{
    while (true) {
        while (p_ < end_ && Has(*p_, kSpace))
            ++p_;
        if (end_ - p_ < 2 || *p_ != '<')
            return Next::GiveUp;
        const char c = p_[1];
        if (c == '/') {
            p_ += 2;
            return ReadEndTag(parent, false) ? Next::End : Next::GiveUp;
        }
        if (c == '!') {
            if (end_ - p_ < 4 || p_[2] != '-' || p_[3] != '-' || !SkipComment())
                return Next::GiveUp;
            continue;
        }
        if (!Has(c, kNameStart))
            return Next::GiveUp;
        p_ += 1;
        tagTree_.attrs.clear();
        return ReadStartTag(tagTree_.attrs) ? Next::Child : Next::GiveUp;
    }
}

int32_t LightScanner::AddNode(LightTree& tree, int32_t parent)
{
    const auto index = static_cast<int32_t>(tree.nodes.size());
    LightTree::Node& node = tree.nodes.emplace_back();
    node.name = tagName_.data();
    node.nameSize = static_cast<uint32_t>(tagName_.size());
    node.firstAttr = firstAttr_;
    if (parent >= 0) {
        LightTree::Node& p = tree.nodes[static_cast<size_t>(parent)];
        if (p.lastChild >= 0)
            tree.nodes[static_cast<size_t>(p.lastChild)].nextSibling = index;
        else
            p.firstChild = index;
        p.lastChild = index;
    }
    return index;
}

bool LightScanner::BuildElement(LightTree& tree)
{
    tree.Clear();
    // The tag's attributes were linked from index 0: the same indices in
    // the emptied tree.
    tree.attrs.assign(tagTree_.attrs.begin(), tagTree_.attrs.end());
    const int32_t root = AddNode(tree, -1);
    return selfClosed_ || BuildContent(tree, root, tagName_, 0);
}

bool LightScanner::BuildContent(LightTree& tree, int32_t node, std::string_view name, int depth)
{
    bool hasChild = false, hasText = false, hasComment = false;
    while (true) {
        // Up to the next markup: the classes of the characters passed, in
        // one loop (texts between markup are short).
        uint8_t classes = 0, blank = kSpace;
        const char* lt = ScanToMarkup(p_, end_, classes, blank);
        if (end_ - lt < 2)
            return false;
        if (lt > p_ && !blank) {
            // A text: the only content of its element, in one piece.
            if (hasChild || hasText || hasComment || (classes & kTextBad))
                return false;
            hasText = true;
            LightTree::Node& n = tree.nodes[static_cast<size_t>(node)];
            n.valueSize = static_cast<uint32_t>(lt - p_);
            n.value = p_;
        }
        p_ = lt + 1;
        const char c = *p_;
        if (c == '/') {
            ++p_;
            return ReadEndTag(name, true);
        }
        if (c == '!') {
            p_ = lt;
            if (hasText || end_ - p_ < 4 || p_[2] != '-' || p_[3] != '-' || !SkipComment())
                return false;
            hasComment = true;
            continue;
        }
        if (!Has(c, kNameStart) || hasText || depth >= kMaxDepth || !ReadStartTag(tree.attrs))
            return false;
        hasChild = true;
        const int32_t child = AddNode(tree, node);
        if (!selfClosed_ && !BuildContent(tree, child, tagName_, depth + 1))
            return false;
    }
}

namespace {

// Blanks between the elements of plain markup: the writers' line feeds.
inline const char* SkipPlainBlanks(const char* q, const char* end)
{
    while (q < end && (*q == ' ' || *q == '\n' || *q == '\t'))
        ++q;
    return q;
}

} // namespace

bool LightScanner::PlainStartTag(PlainTag& tag)
{
    return PlainNext(tag) == Plain::Start;
}

LightScanner::Plain LightScanner::PlainNext(PlainTag& tag)
{
    const char* q = SkipPlainBlanks(p_, end_);
    if (end_ - q < 3 || q[0] != '<')
        return Plain::No;
    if (q[1] == '/') {
        p_ = q + 2;
        return Plain::End;
    }
    if (!Has(q[1], kNameStart))
        return Plain::No;
    const char* const name = q + 1;
    q = SkipWhile(name + 1, end_, kName);
    tag.name = std::string_view(name, static_cast<size_t>(q - name));
    tag.attrCount = 0;
    while (q < end_) {
        if (*q == '>') {
            tag.selfClosed = false;
            p_ = q + 1;
            return Plain::Start;
        }
        if (*q == '/') {
            if (end_ - q < 2 || q[1] != '>')
                return Plain::No;
            tag.selfClosed = true;
            p_ = q + 2;
            return Plain::Start;
        }
        if (*q != ' ' || tag.attrCount == PlainTag::kMaxAttrs || end_ - q < 2 || !Has(q[1], kNameStart))
            return Plain::No;
        const char* const an = q + 1;
        q = SkipWhile(an + 1, end_, kName);
        if (end_ - q < 2 || q[0] != '=' || q[1] != '"')
            return Plain::No;
        const char* const value = q + 2;
        q = value;
        while (q < end_ && *q != '"') {
            if (Has(*q, kAttrBad))
                return Plain::No;
            ++q;
        }
        if (q >= end_)
            return Plain::No;
        tag.attrName[tag.attrCount] = std::string_view(an, static_cast<size_t>(value - 2 - an));
        tag.attrValue[tag.attrCount] = std::string_view(value, static_cast<size_t>(q - value));
        ++tag.attrCount;
        ++q;
    }
    return Plain::No;
}

bool LightScanner::PlainAtEndTag()
{
    const char* q = SkipPlainBlanks(p_, end_);
    if (end_ - q < 2 || q[0] != '<' || q[1] != '/')
        return false;
    p_ = q + 2;
    return true;
}

bool LightScanner::PlainEndTagName(std::string_view name)
{
    const size_t n = name.size();
    if (static_cast<size_t>(end_ - p_) <= n || !SameName(std::string_view(p_, n), name) || p_[n] != '>')
        return false;
    p_ += n + 1;
    return true;
}

bool LightScanner::PlainText(std::string_view name, std::string_view& text)
{
    uint8_t classes = 0, blank = kSpace;
    const char* q = ScanToMarkup(p_, end_, classes, blank);
    if (end_ - q < 2 || q[1] != '/')
        return false;
    const bool isBlank = q == p_ || blank;
    if (!isBlank && (classes & kTextBad))
        return false;
    const char* const start = p_;
    p_ = q + 2;
    if (!PlainEndTagName(name)) {
        p_ = start;
        return false;
    }
    text = isBlank ? std::string_view() : std::string_view(start, static_cast<size_t>(q - start));
    return true;
}

void LightScanner::PassBlanks()
{
    while (p_ < end_ && Has(*p_, kSpace))
        ++p_;
}

bool LightScanner::AtEnd()
{
    PassBlanks();
    return p_ == end_;
}

bool LightScanner::Epilog()
{
    while (true) {
        while (p_ < end_ && Has(*p_, kSpace))
            ++p_;
        if (p_ == end_)
            return true;
        if (end_ - p_ < 4 || p_[0] != '<' || p_[1] != '!' || p_[2] != '-' || p_[3] != '-' || !SkipComment())
            return false;
    }
}

} // namespace objectxml
