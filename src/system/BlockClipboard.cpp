#include "system/BlockClipboard.h"

#include "foundation/Log.h"

#include <algorithm>

namespace {

struct Clipboard {
    std::vector<std::unique_ptr<EFFECTC>> effects;
    int copyMode = 0;
    int copyChannel = 0;
    std::vector<int> copyTypes;
};

Clipboard& Board()
{
    static Clipboard* board = new Clipboard; // reachable from copiers destroyed at exit
    return *board;
}

template <class T> std::unique_ptr<EFFECTC> Make()
{
    return std::make_unique<T>();
}

} // namespace

EFFECTC* EFFECTC::AddEffect(int effect, int section, int channel, int band)
{
    std::unique_ptr<EFFECTC> b;
    int storedEffect = effect;
    int storedBand = band;
    switch (effect) {
    case E_GAIN:
    case E_MICGAIN:
        b = Make<EFFECT_GAIN>();
        storedBand = 0;
        break;
    case E_BUS:
        b = Make<EFFECT_GAIN>();
        break;
    case E_MUTE:
        b = Make<EFFECT_MUTE>();
        break;
    case E_DELAY:
        b = Make<EFFECT_DELAY>();
        break;
    case E_PHASE:
        b = Make<EFFECT_PHASE>();
        break;
    case E_IIR:
        b = Make<EFFECT_IIR>();
        break;
    case E_FIR:
        b = Make<EFFECT_FIR>();
        break;
    case E_XOVER:
        b = Make<EFFECT_XOVER>();
        break;
    case E_RMSLIM:
        b = Make<EFFECT_RMSLIM>();
        break;
    case E_PEAKLIM:
        b = Make<EFFECT_PEAKLIM>();
        break;
    case E_OUTSUM:
        b = Make<EFFECT_OUTSUM>();
        break;
    case E_SPEAKER:
        b = Make<EFFECT_SPEAKER>();
        storedBand = 0;
        break;
    case E_DYNEQ:
        b = Make<EFFECT_DYNEQ>();
        storedBand = 0;
        break;
    case E_48V:
        // Stored as a mute block of band 15, where the mask entry stands.
        b = Make<EFFECT_BITMASK>();
        storedEffect = E_MUTE;
        storedBand = 15;
        break;
    case E_NAME:
        b = Make<EFFECT_NAME>();
        storedBand = 0;
        break;
    case E_COMP:
        b = Make<EFFECT_COMP>();
        break;
    case E_MODE:
        b = Make<EFFECT_MODE>();
        break;
    default:
        DebugLogAt(LOG_WARNING, "<ERROR>EFFECTC::AddEffect: ERROR !!! Unsupported Effect " + EffectName(effect));
        return nullptr;
    }
    b->Owner = Owner;
    b->Effect = storedEffect;
    b->Section = section;
    b->Channel = channel;
    b->Band = storedBand;
    EFFECTC* raw = b.get();
    BlockClipboard::Append(std::move(b));
    return raw;
}

void BlockClipboard::Append(std::unique_ptr<EFFECTC> block)
{
    Board().effects.push_back(std::move(block));
}

EFFECTC* BlockClipboard::StartCopy(CP2& cp2, int)
{
    CP2::SetReleaseHook(&BlockClipboard::OnCopierGone);
    Clipboard& c = Board();
    c.effects.clear();
    auto base = std::make_unique<EFFECTC>();
    base->Owner = cp2.Handle();
    base->Effect = 0;
    base->Channel = 0;
    base->Section = S_IN;
    base->Band = 0;
    c.effects.push_back(std::move(base));
    return c.effects.back().get();
}

int BlockClipboard::CopyByObjectTable(CP2& cp2, CDispatchBase& d, uint32_t devId, int mode,
                                      const std::vector<int>& types, int channel)
{
    if (cp2.Table().GetCount() == 0)
        DebugLogAt(LOG_NOTE, "CP2::CopyByObjectTable: internal ERROR. no OBJECTS");
    Clipboard& c = Board();
    c.copyMode = mode;
    c.copyChannel = (mode & CM_ALL_CHANNELS) ? 0 : channel;
    c.copyTypes = types;
    OBJECT2 tmpl;
    cp2.Table().MakeTemplateTable(tmpl, mode, c.copyTypes, channel);
    EFFECTC* base = StartCopy(cp2, mode);
    for (const OBJREC& e : tmpl.Entries()) {
        EFFECTC* block = nullptr;
        for (const auto& b : c.effects)
            if (b->Effect == e.Effect && b->Section == e.Section && b->Channel == e.Channel && b->Band == e.Band) {
                block = b.get();
                break;
            }
        if (!block)
            block = base->AddEffect(e.Effect, e.Section, e.Channel, e.Band);
        if (block)
            block->ReadFromDataBase(d, devId, e);
    }
    return 0;
}

int BlockClipboard::CopyByObjectTable(CP2& cp2, CDispatchBase& d, uint32_t devId, int mode, int type, int channel)
{
    return CopyByObjectTable(cp2, d, devId, mode, std::vector<int>{type}, channel);
}

std::vector<int> BlockClipboard::SelectEffects(int mode, const std::vector<int>& types, int channel)
{
    std::vector<int> out;
    const auto& effects = Board().effects;
    for (size_t i = 0; i < effects.size(); ++i) {
        const EFFECTC& b = *effects[i];
        if (!TypeListMatches(types, b.Effect))
            continue;
        if (!(mode & CM_ALL_CHANNELS) && b.Channel != channel)
            continue;
        const bool section = ((mode & CM_INPUTS) && b.Section == S_IN) || ((mode & CM_OUTPUTS) && b.Section == S_OUT) ||
                             ((mode & CM_BUSES) && b.Section == S_BUS);
        if (section)
            out.push_back(static_cast<int>(i));
    }
    return out;
}

int BlockClipboard::Paste(CP2& cp2, CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types,
                          int channel)
{
    if (cp2.Table().GetCount() == 0) {
        DebugLogAt(LOG_NOTE, "CP2::Paste: internal ERROR. no OBJECTS");
        return 0;
    }
    Clipboard& c = Board();
    const bool allChannels = (c.copyMode & CM_ALL_CHANNELS) || (mode & CM_ALL_CHANNELS);
    const bool retarget = !allChannels && c.copyChannel != channel;
    const std::vector<int> selected = SelectEffects(mode, types, allChannels ? channel : c.copyChannel);
    DebugLogAt(LOG_INFO, "CP2::Paste: Paste Effects=" + std::to_string(selected.size()));
    for (int i : selected) {
        // A write may reach subscribers; the clipboard itself stays as it is,
        // but look the block up again rather than hold a reference across it.
        if (static_cast<size_t>(i) >= c.effects.size())
            break;
        EFFECTC& b = *c.effects[static_cast<size_t>(i)];
        b.Paste(d, devId, mode, types, retarget ? channel : b.Channel);
    }
    return 0;
}

int BlockClipboard::Paste(CP2& cp2, CDispatchBase& d, uint32_t devId, int mode, int type, int channel)
{
    return Paste(cp2, d, devId, mode, std::vector<int>{type}, channel);
}

const std::vector<std::unique_ptr<EFFECTC>>& BlockClipboard::Effects()
{
    return Board().effects;
}

int BlockClipboard::CopyMode()
{
    return Board().copyMode;
}

int BlockClipboard::CopyChannel()
{
    return Board().copyChannel;
}

const std::vector<int>& BlockClipboard::CopyTypes()
{
    return Board().copyTypes;
}

void BlockClipboard::OnCopierGone(const CP2*, int remaining)
{
    Clipboard& c = Board();
    if (remaining <= 0) {
        DebugLogAt(LOG_DEBUG, "CP2::~CP2: Delete Instances. Static Effects=" + std::to_string(c.effects.size()));
        for (size_t i = 0; i < c.effects.size(); ++i)
            if (g_DebugLevel.load(std::memory_order_relaxed) >= LOG_DEBUG)
                DebugLogAt(LOG_DEBUG, "Delete " + std::to_string(i) + " " + c.effects[i]->Dump() + "\r\n");
        c.effects.clear();
        return;
    }
    // The copier's handle has expired by now: its blocks are the ones whose
    // owner can no longer be reached.
    c.effects.erase(std::remove_if(c.effects.begin(), c.effects.end(),
                                   [](const std::unique_ptr<EFFECTC>& b) { return b->Owner.expired(); }),
                    c.effects.end());
}
