#include "model/ObjectXmlOnePass.h"

#include "model/ObjectXmlListRead.h"
#include "model/ParallelReadChoice.h"

#include <string.h>

#include <chrono>
#include <thread>

namespace {

// Reads an object-list text without building a document: each element the
// readers above take (an object, a head) is built into a small tree that is
// reused, and read by the same code as a DOM node; the levels above are
// walked in the order the document readers walk them. A text it does not
// read exactly as the document parser would, and any refusal, end it (false):
// the caller then undoes what it read and reads the text with the document
// parser, which decides the result and its message.
class OnePass {
public:
    OnePass(std::string_view text, uint32_t mask, bool create, int lengthUnit, ObjectXmlParse& parse)
        : text_(text), scan_(text), mask_(mask), create_(create), unit_(lengthUnit), parse_(parse)
    {
    }

    // A single-list document: every `objectlist` into `list`.
    bool ReadList(ObjectList& list)
    {
        reserve_ = create_;
        return Root([&] {
            if (scan_.TagName() == "objectlist")
                return DeviceXml(list);
            return scan_.SkipElement();
        });
    }

    // A multi-list document into `staged`.
    bool ReadFile(DeviceObjectMap& staged, const ObjectList* templ)
    {
        const size_t templateUnits = templ ? ListUnits(*templ) : kXmlListUnits;
        return Root([&] {
            if (scan_.TagName() == "head") {
                if (!scan_.BuildElement(tree_))
                    return false;
                ReadFileHead(staged, Top());
                return true;
            }
            if (scan_.TagName() != "objectlist")
                return scan_.SkipElement();
            if (!parse_.TryCharge(templateUnits))
                return false;
            auto list = StartList(templ);
            if (!DeviceXml(*list))
                return false;
            const uint32_t key = static_cast<uint32_t>(list->type);
            staged.Add(key, std::move(list));
            return true;
        });
    }

private:
    using Next = objectxml::LightScanner::Next;

    LightNode Top() const { return LightNode(&tree_, 0); }

    // The root element and what follows it; `child` reads each child of the
    // root whose start tag was read.
    template <class Child> bool Root(Child child)
    {
        if (!scan_.Prolog() || scan_.TagName() != "root")
            return false;
        if (!scan_.SelfClosed())
            while (true) {
                const Next next = scan_.NextChild("root");
                if (next == Next::End)
                    break;
                if (next == Next::GiveUp || !child())
                    return false;
            }
        return scan_.Epilog();
    }

    // An `objectlist` element whose start tag was read.
    bool DeviceXml(ObjectList& list)
    {
        if (scan_.SelfClosed())
            return true;
        while (true) {
            const Next next = scan_.NextChild("objectlist");
            if (next != Next::Child)
                return next == Next::End;
            if (scan_.TagName() == "head") {
                if (!scan_.BuildElement(tree_))
                    return false;
                ReadListHead(list, Top());
            } else if (scan_.TagName() == "body") {
                if (!scan_.SelfClosed() && !Body(list))
                    return false;
            } else if (!scan_.SkipElement()) {
                return false;
            }
        }
    }

    // The `object` children of a `body` (and of its `objectgroup` children)
    // or of an `objectgroup`, whose start tag was read.
    bool Objects(ObjectList& list, std::string_view parent, bool groups)
    {
        const char* const from = scan_.Pos();
        int read = 0;
        while (true) {
            const bool written = WrittenObject(list);
            const Next next = written ? Next::Child : scan_.NextChild(parent);
            if (next != Next::Child)
                return next == Next::End;
            if (written || scan_.TagName() == "object") {
                if (!written && !Object(list))
                    return false;
                if (++read == kSampleObjects && reserve_) {
                    ReserveForRest(list, from);
                    reserve_ = false;
                }
            } else if (groups && scan_.TagName() == "objectgroup") {
                if (!scan_.SelfClosed() && !Objects(list, "objectgroup", false))
                    return false;
            } else if (!scan_.SkipElement()) {
                return false;
            }
        }
    }

    // A new object whose start tag is the writers' own (after blanks, its
    // attributes in their order), read whole; false, the reader
    // where it stood, for anything else.
    bool WrittenObject(ObjectList& list)
    {
        if (!create_)
            return false;
        const char* const at = scan_.Pos();
        ObjectAttrs attrs;
        std::string_view name, id, sid;
        // Whatever blanks lie between two objects (the writers' line feed,
        // the indentation of a file written by hand or by another tool):
        // blank text between elements is no content.
        scan_.PassBlanks();
        if (!scan_.Literal("<object name=\"") || !scan_.QuotedValue(name) || !scan_.Literal(" id=\"") ||
            !scan_.QuotedValue(id) || !scan_.Literal(" sid=\"") || !scan_.QuotedValue(sid) ||
            !scan_.Literal(" dtype=\"") || !scan_.QuotedValue(attrs.dtype) || !scan_.Literal(">")) {
            scan_.SetPos(at);
            return false;
        }
        attrs.name = name;
        attrs.id = id;
        attrs.sid = sid;
        attrs.hasDtype = true;
        const uint32_t key = attrs.Key();
        list.PrefetchKey(key);
        if (PlainObject(list, attrs, key))
            return true;
        scan_.SetPos(at);
        return false;
    }

    // An `object` element whose start tag was read. A new object in the
    // plain form the writers give it is read straight from the text; any
    // other form, or a key the list already holds, is built and read by the
    // object reader. Both give the same object.
    bool Object(ObjectList& list)
    {
        const ObjectAttrs attrs(scan_.TagAttributes());
        const uint32_t key = attrs.Key();
        // The key is looked up once the object is read: its place in the
        // index is loaded meanwhile.
        list.PrefetchKey(key);
        if (create_ && !scan_.SelfClosed() && PlainObject(list, attrs, key))
            return true;
        return scan_.BuildElement(tree_) && ReadObjectElement(list, Top(), mask_, create_, unit_, parse_) >= 0;
    }

    // The plain form of a new object (see Object); false leaves the reader
    // and the budget as they were.
    bool PlainObject(ObjectList& list, const ObjectAttrs& attrs, uint32_t key)
    {
        const std::string_view dtype = attrs.dtype;
        const char* const start = scan_.Pos();
        const size_t units = parse_.UnitsLeft();
        bool read = false;
        if (Is(dtype, "int"))
            read = PlainNew<int>(list, attrs, key, DT_PLAIN);
        else if (Is(dtype, "float"))
            read = PlainNew<float>(list, attrs, key, DT_PLAIN);
        else if (Is(dtype, "char"))
            read = PlainNew<char>(list, attrs, key, DT_PLAIN);
        else if (Is(dtype, "string"))
            read = PlainNew<char>(list, attrs, key, DT_STRING);
        else if (Is(dtype, "gain"))
            read = PlainNew<int>(list, attrs, key, DT_GAIN);
        else if (Is(dtype, "quali"))
            read = PlainNew<int>(list, attrs, key, DT_QUALI);
        else if (Is(dtype, "temp"))
            read = PlainNew<int>(list, attrs, key, DT_TEMP);
        else if (Is(dtype, "voltage"))
            read = PlainNew<int>(list, attrs, key, DT_VOLTAGE);
        if (!read) {
            scan_.SetPos(start);
            if (parse_.UnitsLeft() != units)
                parse_.Restore({units, parse_.error});
        }
        return read;
    }

    using PlainTag = objectxml::LightScanner::PlainTag;
    using Plain = objectxml::LightScanner::Plain;
    using Text = std::optional<std::string_view>;

    static int AttrInt(const PlainTag& tag, std::string_view name)
    {
        const std::string_view* v = tag.Attr(name);
        return v ? IntOf(*v) : 0;
    }

    // The text of an element whose start tag was read, and its end tag.
    bool PlainText(const PlainTag& tag, Text& text)
    {
        text.reset();
        if (tag.selfClosed)
            return true;
        std::string_view t;
        if (!scan_.PlainText(tag.name, t))
            return false;
        if (!t.empty())
            text = t;
        return true;
    }

    // The end tag of the element whose start tag was read, after blanks.
    bool PlainEnd(const PlainTag& tag) { return scan_.PlainAtEndTag() && scan_.PlainEndTagName(tag.name); }

    // An element holding no more than one element with a text (or none):
    // `first` is its start tag, its name empty for none.
    bool PlainHolder(const PlainTag& tag, PlainTag& first, Text& text)
    {
        first.name = {};
        text.reset();
        if (tag.selfClosed || PlainEnd(tag))
            return true;
        return scan_.PlainStartTag(first) && PlainText(first, text) && PlainEnd(tag);
    }

    template <class T> bool PlainNew(ObjectList& list, const ObjectAttrs& attrs, uint32_t key, uint16_t code)
    {
        if (!parse_.TryCharge(kXmlObjectUnits))
            return false;
        ObjectT<T> made;
        if (code != DT_PLAIN)
            made.SetDtype(code);
        ObjectXmlReader reader(unit_);
        reader.parse = &parse_;
        reader.scale = DtypeScale(code);
        typename ObjectT<T>::XmlFill fill(made, reader);
        fill.Attributes(attrs);
        fill.Begin();
        const Written written = PlainWritten<T>(fill);
        if (written == Written::Failed)
            return false;
        if (written == Written::Partial && !PlainChildren<T>(fill))
            return false;
        fill.Finish();
        // An object already held under the key is updated in its place by
        // the object reader.
        if (list.Find(key))
            return false;
        made.flags |= OF_CLEAN;
        made.SetKey(key);
        if (made.Matches(mask_))
            list.AddObject(key, std::move(made));
        return true;
    }

    enum class Written { Failed, Done, Partial };

    // The children of a new object in the order and the form the writers
    // give them, each taken as literal markup around its values. The first
    // child in another form ends this (Partial, the reader at that child),
    // except inside `initial` (Failed: the object reader reads the object).
    // Done: the object's end tag was read too.
    template <class T> Written PlainWritten(typename ObjectT<T>::XmlFill& fill)
    {
        auto& s = scan_;
        if (s.Literal("<readable/>"))
            fill.Flag(Child::Readable);
        if (s.Literal("<writeable/>"))
            fill.Flag(Child::Writeable);
        if (s.Literal("<virtual/>"))
            fill.Flag(Child::Virtual);
        if (s.Literal("<sysparam/>"))
            fill.Flag(Child::Sysparam);
        if (s.Literal("<autosave/>"))
            fill.Flag(Child::Autosave);
        if (s.Literal("<preset/>"))
            fill.Flag(Child::Preset);
        if (s.Literal("<storable/>"))
            fill.Flag(Child::Storable);
        const char* at = s.Pos();
        auto stop = [&] {
            s.SetPos(at);
            return Written::Partial;
        };
        std::string_view a, b;
        if (s.Literal("<mark m=\"")) {
            if (!s.QuotedValue(a) || !s.Literal("/>"))
                return stop();
            fill.Mark(IntOf(a));
        }
        if (s.Literal("<out/>"))
            fill.Flag(Child::Out);
        else if (s.Literal("<in/>"))
            fill.Flag(Child::In);
        // Each child may be left out, as files not written by this program
        // (the sample installation among them) leave out what holds the
        // default: the next one in the writers' order is looked for then.
        at = s.Pos();
        if (s.Literal("<ch c=\"")) {
            if (!s.QuotedValue(a) || !s.Literal("/>"))
                return stop();
            fill.Ch(IntOf(a));
        }
        at = s.Pos();
        if (s.Literal("<spk inc_id=\"")) {
            if (!s.QuotedValue(a) || !s.Literal(" inc_sid=\"") || !s.QuotedValue(b) || !s.Literal("/>"))
                return stop();
            fill.Spk(IntOf(a), IntOf(b));
        }
        Text text;
        at = s.Pos();
        if (s.Literal("<fn>")) {
            if (!TextThen(text, "</fn>"))
                return stop();
            fill.Fn(text);
        }
        at = s.Pos();
        if (!s.Literal("<count>") || !TextThen(text, "</count>"))
            return stop();
        if (!fill.Count(text, [&](size_t units) { return parse_.TryCharge(units); }))
            return Written::Failed;
        ValueKind kind;
        at = s.Pos();
        if (s.Literal("<min>")) {
            if (!ValueThen(kind, text) || !s.Literal("</min>"))
                return stop();
            fill.Limit(Child::Min, kind, text);
        }
        at = s.Pos();
        if (s.Literal("<max>")) {
            if (!ValueThen(kind, text) || !s.Literal("</max>"))
                return stop();
            fill.Limit(Child::Max, kind, text);
        }
        at = s.Pos();
        if (s.Literal("<def>")) {
            if (!ValueThen(kind, text) || !s.Literal("</def>"))
                return stop();
            fill.Limit(Child::Def, kind, text);
        }
        at = s.Pos();
        if (s.Literal("<init>")) {
            if (!ValueThen(kind, text) || !s.Literal("</init>"))
                return stop();
            fill.Init(kind, text);
        }
        at = s.Pos();
        s.Literal("\n");
        if (!s.Literal("<initial>"))
            return s.Literal("</object>") ? Written::Done : stop();
        InitFill<T> init = fill.Initial();
        while (!s.Literal("</initial>")) {
            if (ValueThen(kind, text)) {
                init.Value(kind, text);
            } else if (s.Literal("<multiple count=\"")) {
                if (!s.QuotedValue(a) || !s.Literal(">") || !ValueThen(kind, text) || !s.Literal("</multiple>"))
                    return Written::Failed;
                const int times = IntOf(a);
                if (times > 0)
                    init.RepeatValue(kind, text, times);
            } else if (s.Literal("<string2>")) {
                if (!TextThen(text, "</string2>"))
                    return Written::Failed;
                if (text)
                    init.Numbers(*text);
            } else {
                return Written::Failed;
            }
        }
        fill.Filled(init.Position());
        return s.Literal("</object>") ? Written::Done : Written::Partial;
    }

    static int IntOf(std::string_view value) { return ScanInt(value).value_or(0); }

    // A text and the end tag `close` after it.
    template <size_t N> bool TextThen(Text& text, const char (&close)[N])
    {
        std::string_view t;
        if (!scan_.TextUpTo(t) || !scan_.Literal(close))
            return false;
        text.reset();
        if (!t.empty())
            text = t;
        return true;
    }

    // A value element as the writers put it, with its text.
    bool ValueThen(ValueKind& kind, Text& text)
    {
        if (scan_.Literal("<float>")) {
            kind = ValueKind::Float;
            return TextThen(text, "</float>");
        }
        if (scan_.Literal("<int>")) {
            kind = ValueKind::Int;
            return TextThen(text, "</int>");
        }
        if (scan_.Literal("<char>")) {
            kind = ValueKind::Char;
            return TextThen(text, "</char>");
        }
        return false;
    }

    // The children of a new object from the reader on, one at a time in
    // any plain form, and the object's end tag.
    template <class T> bool PlainChildren(typename ObjectT<T>::XmlFill& fill)
    {
        PlainTag tag, first;
        Text text;
        while (true) {
            const Plain next = scan_.PlainNext(tag);
            if (next == Plain::End)
                break;
            if (next != Plain::Start)
                return false;
            const Child child = ClassifyChild(tag.name);
            switch (child) {
            case Child::Count:
                if (!PlainText(tag, text) || !fill.Count(text, [&](size_t units) { return parse_.TryCharge(units); }))
                    return false;
                break;
            case Child::Maxcount:
                if (!PlainText(tag, text))
                    return false;
                fill.Maxcount(text);
                break;
            case Child::Fn:
                if (!PlainText(tag, text))
                    return false;
                fill.Fn(text);
                break;
            case Child::Min:
            case Child::Max:
            case Child::Def:
            case Child::Init: {
                if (!PlainHolder(tag, first, text))
                    return false;
                const ValueKind kind = first.name.empty() ? ValueKind::None : KindOfName(first.name);
                // Another first element than a value is left to the object reader.
                if (!first.name.empty() && kind == ValueKind::None)
                    return false;
                if (child == Child::Init)
                    fill.Init(kind, text);
                else
                    fill.Limit(child, kind, text);
                break;
            }
            case Child::Initial: {
                InitFill<T> init = fill.Initial();
                if (!PlainInitial(tag, init))
                    return false;
                fill.Filled(init.Position());
                break;
            }
            case Child::Mark:
            case Child::Ch:
            case Child::Spk:
                if (!PlainText(tag, text))
                    return false;
                if (child == Child::Mark)
                    fill.Mark(AttrInt(tag, "m"));
                else if (child == Child::Ch)
                    fill.Ch(AttrInt(tag, "c"));
                else
                    fill.Spk(AttrInt(tag, "inc_id"), AttrInt(tag, "inc_sid"));
                break;
            case Child::Other:
                return false;
            default:
                if (!PlainText(tag, text))
                    return false;
                fill.Flag(child);
                break;
            }
        }
        return scan_.PlainEndTagName("object");
    }

    // The children of an `initial` element whose start tag was read.
    template <class T> bool PlainInitial(const PlainTag& tag, InitFill<T>& init)
    {
        if (tag.selfClosed)
            return true;
        PlainTag item, first;
        Text text;
        while (true) {
            const Plain next = scan_.PlainNext(item);
            if (next == Plain::End)
                break;
            if (next != Plain::Start)
                return false;
            const std::string_view name = item.name;
            T ref{};
            if (init.Reference(name, ref)) {
                if (!PlainText(item, text))
                    return false;
                init.Repeat(ref, 1);
            } else if (Is(name, "string") || Is(name, "string2")) {
                if (!PlainText(item, text))
                    return false;
                if (text && name.size() == 6)
                    init.Bytes(*text);
                else if (text)
                    init.Numbers(*text);
            } else if (Is(name, "multiple")) {
                const int times = AttrInt(item, "count");
                if (!PlainHolder(item, first, text))
                    return false;
                const std::string_view f = first.name;
                if (f.empty() || times <= 0) {
                    // Nothing to repeat; the first element was still read.
                    if (!f.empty() && !init.Reference(f, ref) && !Is(f, "string") && !Is(f, "string2") &&
                        KindOfName(f) == ValueKind::None)
                        return false;
                } else if (init.Reference(f, ref)) {
                    init.Repeat(ref, times);
                } else if (Is(f, "string")) {
                    if (text)
                        init.RepeatBytes(*text, times);
                } else if (Is(f, "string2")) {
                    if (text)
                        init.Numbers(*text);
                } else if (const ValueKind kind = KindOfName(f); kind != ValueKind::None) {
                    init.RepeatValue(kind, text, times);
                } else {
                    return false;
                }
            } else if (const ValueKind kind = KindOfName(name); kind != ValueKind::None) {
                if (!PlainText(item, text))
                    return false;
                init.Value(kind, text);
            } else {
                return false;
            }
        }
        return scan_.PlainEndTagName(tag.name);
    }

    // Room for the objects the rest of the text is likely to hold, from the
    // size of the first ones read since `from`, made once instead of growing
    // the list's order and index step by step. Never more than the budget
    // left could pay for, so a text cannot make it take more than reading
    // it could.
    void ReserveForRest(ObjectList& list, const char* from)
    {
        const auto sampleBytes = static_cast<size_t>(scan_.Pos() - from);
        const auto restBytes = static_cast<size_t>(text_.data() + text_.size() - scan_.Pos());
        const size_t perObject = std::max<size_t>(1, sampleBytes / kSampleObjects);
        const size_t expected = std::min(restBytes / perObject, parse_.UnitsLeft() / kXmlObjectUnits);
        // When the mask kept none of them, the size says nothing of the list.
        if (list.GetCount() > 0)
            list.Reserve(static_cast<size_t>(list.GetCount()) + expected);
    }

    // A body's objects on one thread or several: a large body of a new list
    // on as many as the caller asked for, else as the process's choice of
    // the faster way says; the choice hears how long the way it gave took,
    // a split that could not be read apart included (its one-thread read
    // follows, and both are what taking the threads cost).
    bool Body(ObjectList& list)
    {
        parse_.threadsUsed = 1;
        const char* const from = scan_.Pos();
        const char* const textEnd = text_.data() + text_.size();
        // The rest of the text bounds the body's size: a rest too small to be
        // split is read without looking for the body's end first, which
        // would be a second pass over it.
        if (!Splittable(list, static_cast<size_t>(textEnd - from)))
            return Objects(list, "body", true);
        const bool chosen = parse_.parallelThreads <= 0;
        ParallelReadChoice& choice = ParallelReadChoice::Process();
        const int threads = chosen ? choice.ThreadsForNext() : parse_.parallelThreads;
        const auto t0 = std::chrono::steady_clock::now();
        const auto took = [&t0] {
            return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        };
        if (threads > 1) {
            // Only the runs need the body's end ahead of the read.
            const char* const end = BodyEnd(from, textEnd);
            const auto bytes = static_cast<size_t>(end - from);
            if (!Splittable(list, bytes))
                return Objects(list, "body", true);
            if (ReadInParallel(list, threads, end)) {
                if (chosen)
                    choice.Record(threads, bytes, took());
                return true;
            }
        }
        // On one thread the read itself finds where the body ends; only a
        // body large enough to be split tells the choice anything.
        const bool read = Objects(list, "body", true);
        const auto bytes = static_cast<size_t>(scan_.Pos() - from);
        if (chosen && read && bytes >= parse_.parallelBytes)
            choice.Record(threads, bytes, took());
        return read;
    }

    // Where the body that starts at `from` ends: just past its end tag, found
    // as text. A "</body>" that is no end tag (in a comment) cuts the runs
    // short, and their readers refuse them; none found: the text's end.
    static const char* BodyEnd(const char* from, const char* end)
    {
        static constexpr std::string_view kEndTag = "</body>";
        // Not a search for each '<' in turn, which markup this dense makes
        // a call every few bytes.
        const auto* at =
            static_cast<const char*>(memmem(from, static_cast<size_t>(end - from), kEndTag.data(), kEndTag.size()));
        return at ? at + kEndTag.size() : end;
    }

    // Whether a body of that many bytes (to its end tag) may be read in runs
    // on several threads.
    bool Splittable(const ObjectList& list, size_t bytes) const
    {
        // Objects already held would be updated in place by a key read again.
        // Runs are told apart by the keys they keep, so every key read must be
        // kept: a mask without the clean bit can leave a made object out, and
        // one reader would then update the object an earlier run kept under
        // that key, where the run would drop its own.
        return create_ && list.GetCount() == 0 && (mask_ & OF_CLEAN) != 0 && bytes >= parse_.parallelBytes;
    }

    // The objects of a body on several threads, each over a run of whole
    // `object` elements that ends where the next run starts (the last one
    // at the body's end tag). A run that holds anything else, or fails in
    // any way, cannot be read apart: then nothing is kept (the list was
    // empty, the budget is not charged), the reader still stands at the
    // body's content, and false has it read on one thread, which decides.
    bool ReadInParallel(ObjectList& list, int threads, const char* const end)
    {
        const char* const from = scan_.Pos();
        const std::vector<const char*> starts =
            RunStarts(from, end, std::min(threads, ParallelReadChoice::kMaxThreads));
        const size_t runs = starts.size();
        if (runs < 2)
            return false;

        struct Run {
            ObjectList list;
            ObjectXmlParse parse;
            const char* stop = nullptr;
            bool read = false;
        };
        std::vector<Run> result(runs);
        const size_t share = parse_.UnitsLeft() / runs;
        auto readRun = [&](size_t i) {
            Run& run = result[i];
            const bool last = i + 1 == runs;
            const char* stop = last ? end : starts[i + 1];
            run.parse.Restore({share, {}});
            try {
                OnePass pass(std::string_view(starts[i], static_cast<size_t>(stop - starts[i])), mask_, create_, unit_,
                             run.parse);
                run.read = pass.ReadRun(run.list, last);
                run.stop = pass.scan_.Pos();
            } catch (...) {
                // Out of memory on a thread: the one-thread read meets it again.
                run.read = false;
            }
        };
        {
            std::vector<std::thread> threads;
            threads.reserve(runs - 1);
            try {
                for (size_t i = 1; i < runs; ++i)
                    threads.emplace_back(readRun, i);
            } catch (const std::system_error&) {
                // No thread to be had: the runs not started stay unread.
            }
            readRun(0);
            for (std::thread& t : threads)
                t.join();
        }

        size_t spent = 0;
        for (const Run& run : result) {
            if (!run.read)
                return false;
            spent += share - run.parse.UnitsLeft();
        }
        for (Run& run : result) {
            if (!list.AppendObjects(run.list)) {
                list.Clear();
                return false;
            }
        }
        // Within the budget: the shares add up to no more than was left.
        parse_.TryCharge(spent);
        scan_.SetPos(result.back().stop);
        parse_.threadsUsed = static_cast<int>(runs);
        return true;
    }

    // Where the runs start: the first at `from`, the others at `object`
    // start tags (the name followed by a blank, '>' or '/') about evenly
    // apart. A start that is no element of the body (in a comment, inside an
    // object) leaves a run with a comment or an element cut short, which its
    // reader refuses: the split is never read differently, only given up.
    static std::vector<const char*> RunStarts(const char* from, const char* end, int runs)
    {
        static constexpr std::string_view kTag = "<object";
        std::vector<const char*> starts{from};
        const auto length = static_cast<size_t>(end - from);
        for (int k = 1; k < runs; ++k) {
            const char* q =
                std::max(starts.back() + 1, from + length / static_cast<size_t>(runs) * static_cast<size_t>(k));
            while (true) {
                const std::string_view rest(q, static_cast<size_t>(end - q));
                const size_t at = rest.find(kTag);
                if (at == std::string_view::npos || at + kTag.size() >= rest.size())
                    return starts;
                q += at;
                const char c = q[kTag.size()];
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/')
                    break;
                q += kTag.size();
            }
            starts.push_back(q);
        }
        return starts;
    }

    // One run of a body's `object` elements, to the end of the text or, for
    // the last run, to the body's end tag.
    bool ReadRun(ObjectList& list, bool last)
    {
        while (true) {
            if (!last && scan_.AtEnd())
                return true;
            if (WrittenObject(list))
                continue;
            const Next next = scan_.NextChild("body");
            if (next == Next::End)
                return last;
            if (next != Next::Child || scan_.TagName() != "object" || !Object(list))
                return false;
        }
    }

    // Objects read before the room for the rest is made: enough for a fair
    // size of an object, few against a list worth making room for.
    static constexpr int kSampleObjects = 64;

    std::string_view text_;
    objectxml::LightScanner scan_;
    objectxml::LightTree tree_;
    uint32_t mask_;
    bool create_;
    int unit_;
    ObjectXmlParse& parse_;
    // Whether the next body's objects make room for the rest of the text:
    // only in a single-list document, where the rest is one list's body.
    bool reserve_ = false;
};

} // namespace

bool ReadObjectListInOnePass(ObjectList& list, std::string_view text, uint32_t mask, bool create, int lengthUnit,
                             ObjectXmlParse& parse)
{
    return OnePass(text, mask, create, lengthUnit, parse).ReadList(list);
}

bool ReadObjectListFileInOnePass(DeviceObjectMap& staged, const ObjectList* templ, std::string_view text, uint32_t mask,
                                 bool create, int lengthUnit, ObjectXmlParse& parse)
{
    return OnePass(text, mask, create, lengthUnit, parse).ReadFile(staged, templ);
}
