#include "guiobjects/DeviceControlMap.h"

#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "guiobjects/GuiBudget.h"
#include "guiobjects/GuiXml.h"

#include <pugixml.hpp>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

bool IsElement(const pugi::xml_node& n, const char* name)
{
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// After a parse error the tree holds what was read up to the fault; a
// `guilist` whose end tag came before the fault is whole, the one being read
// when it happened is not.
bool IsComplete(const std::string& text, const pugi::xml_node& n, ptrdiff_t errorOffset)
{
    const ptrdiff_t start = n.offset_debug();
    if (start < 0 || errorOffset <= start)
        return false;
    const size_t end = text.find("</guilist", static_cast<size_t>(start));
    return end != std::string::npos && static_cast<ptrdiff_t>(end) < errorOffset;
}

} // namespace

int DeviceControlMap::ParseXML(const std::string& text, int flags, int checkLevel, const std::string& fileName)
{
    lastError.clear();
    const std::string where = fileName.empty() ? std::string() : " (" + fileName + ")";
    if (text.size() > GuiXml::MAX_DOCUMENT_BYTES) {
        LogAt(LOG_WARNING, "DeviceControlMap::ParseXML: Error reading the input file! document larger than " +
                               std::to_string(GuiXml::MAX_DOCUMENT_BYTES) + " bytes" + where);
        return GUI_DOC_BAD_XML;
    }
    pugi::xml_document doc;
    // pugixml reads no DTD and expands only the predefined and numeric references.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
    const bool broken = !parsed;
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "root") != 0) {
        LogAt(LOG_WARNING, std::string("DeviceControlMap::ParseXML: Error reading the input file!") +
                               (broken ? parsed.description() : " no root element") + where);
        return GUI_DOC_BAD_XML;
    }

    // The values a `window` element leaves out come from earlier ones of the
    // same document only, so a layout never depends on which file was read before.
    GuiReadContext ctx;
    GuiBudget budget(fileName.empty() ? std::string("GUI description") : fileName, text);
    ctx.budget = &budget;
    lastBudget = budget.Units();
    lastBudgetSpent = 0;
    // Taken at every way out of the loop below.
    struct Spent {
        const GuiBudget& b;
        std::size_t& out;
        ~Spent() { out = b.UnitsSpent(); }
    } spent{budget, lastBudgetSpent};
    const std::size_t screensBefore = screens.size();
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (IsElement(c, "guilist")) {
            if (broken && !IsComplete(text, c, parsed.offset))
                break;
            auto screen = std::make_unique<CFactory>();
            if (creators_)
                screen->SetCreators(creators_);
            screen->SetDispatcher(dispatcher);
            if (flags & GUI_PARSE_CIPHERED)
                screen->ciphered = true;
            ctx.desc.clear();
            if (int r = screen->ParseXML0(c, 0, flags, ctx); r < 0) {
                LogAt(LOG_WARNING, "Parsing guilist went wrong, " + std::to_string(r));
                if (budget.Refused()) {
                    // Refused whole: no screen of a document too large for
                    // its size is kept.
                    screen.reset();
                    screens.erase(screens.begin() + static_cast<std::ptrdiff_t>(screensBefore), screens.end());
                    lastError = budget.Error();
                    LogAt(LOG_WARNING, "GUI description refused: " + lastError);
                }
                return GUI_DOC_SCREEN_FAILED;
            }
            screen->file = fileName;
            if (!fileName.empty())
                screen->name = fileName;
            if (checkLevel >= 3 && !guiTypes.count(screen->guityp)) {
                LogAt(LOG_WARNING, "Parsing guilist. ERROR guitype is missing: " + fileName + ", " + screen->name +
                                       " GuyTyp=" + screen->guityp);
                continue;
            }
            const int key = screen->GetType();
            screens.emplace_back(key, std::move(screen));
        } else if (IsElement(c, "settings")) {
            if (broken)
                continue; // a half-read settings element is no setting
            for (pugi::xml_node s = c.first_child(); s; s = s.next_sibling()) {
                if (IsElement(s, "dimension")) {
                    if (auto a = s.attribute("w"))
                        width = GuiXml::ParseDecimal(a.value());
                    if (auto a = s.attribute("h"))
                        height = GuiXml::ParseDecimal(a.value());
                } else if (IsElement(s, "columns")) {
                    if (auto a = s.attribute("c"))
                        columns = GuiXml::ParseDecimal(a.value());
                }
            }
        }
    }
    if (broken) {
        LogAt(LOG_WARNING, std::string("DeviceControlMap::ParseXML: Error reading the input file!") +
                               parsed.description() + " at offset " + std::to_string(parsed.offset) + where);
        return GUI_DOC_BAD_XML;
    }
    return 0;
}

int DeviceControlMap::ParseXMLOnGuiThread(const std::string& text, int flags, int checkLevel,
                                          const std::string& fileName, int timeoutMs)
{
    if (IsGuiThread())
        return ParseXML(text, flags, checkLevel, fileName);
    if (!GetGuiThreadService()) {
        LogAt(LOG_WARNING, "DeviceControlMap::ParseXMLOnGuiThread: no GUI thread to read " + fileName);
        return GUI_DOC_NOT_RUN;
    }
    // The waiter may give up; the posted step then finds the state alone and
    // must not touch this map, which the caller may have destroyed.
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool started = false;
        bool finished = false;
        bool abandoned = false;
        int result = 0;
    };
    auto state = std::make_shared<State>();
    PostToGui([this, state, text, flags, checkLevel, fileName] {
        {
            std::lock_guard<std::mutex> g(state->lock);
            if (state->abandoned)
                return;
            state->started = true;
        }
        const int r = ParseXML(text, flags, checkLevel, fileName);
        std::lock_guard<std::mutex> g(state->lock);
        state->result = r;
        state->finished = true;
        state->done.notify_all();
    });
    std::unique_lock<std::mutex> g(state->lock);
    state->done.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return state->finished || state->started; });
    // A document the GUI thread has begun is waited for to its end: it works
    // on this map, which the caller may destroy once this returns.
    if (state->started)
        state->done.wait(g, [&] { return state->finished; });
    if (!state->finished) {
        state->abandoned = true;
        LogAt(LOG_WARNING, "DeviceControlMap::ParseXMLOnGuiThread: the GUI thread did not read " + fileName +
                               " within " + std::to_string(timeoutMs) + " ms");
        return GUI_DOC_NOT_RUN;
    }
    return state->result;
}

int DeviceControlMap::FindGui(int deviceType, const std::string& guiType, const std::string& name, bool any) const
{
    for (size_t i = 0; i < screens.size(); ++i) {
        const CFactory& s = *screens[i].second;
        if (s.guityp != guiType || s.name != name)
            continue;
        if (any || (s.usermode == "user" && s.GetType() == deviceType))
            return static_cast<int>(i);
    }
    return -1;
}
