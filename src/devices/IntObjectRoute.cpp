#include "devices/IntObjectRoute.h"

#include "model/InternalObjects.h"

namespace {

IntObjectRoute Command(IntAction a, int arg = 0)
{
    return IntObjectRoute{a, 0, arg, false};
}

IntObjectRoute Shown()
{
    return IntObjectRoute{IntAction::NONE, 0, 0, false};
}

// Block kind of the classes that carry per-channel copy, paste and refresh.
int BlockKindOfClass(int cls)
{
    switch (cls) {
    case 61002:
        return 2;
    case 61010:
        return 10;
    case 61011:
        return 4;
    case 61012:
        return 9;
    default:
        return -1;
    }
}

} // namespace

IntObjectRoute RouteIntObject(int cls, int obj)
{
    if (!InternalObject::IsInternalClass(cls))
        return {};

    if (cls == InternalObject::CLASS) {
        using namespace InternalObject;
        switch (obj) {
        case PRESET:
            return Command(IntAction::OBJECT_CALLBACK);
        case PRESET_CHOSEN:
            return Command(IntAction::UPDATE_PRESET_NAME);
        case STORE_PARAMETERS:
            return Command(IntAction::STORE_PARAMETERS);
        case LOAD_PRESET:
            return Command(IntAction::LOAD_PRESET, -1);
        case RENAME_PRESET:
            return Command(IntAction::RENAME, -1);
        default:
            break;
        }
        if (obj >= LOAD_PRESET_1 && obj < LOAD_PRESET_1 + PRESET_COMMANDS)
            return Command(IntAction::LOAD_PRESET, obj - LOAD_PRESET_1 + 1);
        if (obj >= RENAME_PRESET_1 && obj < RENAME_PRESET_1 + PRESET_COMMANDS)
            return Command(IntAction::RENAME, obj - RENAME_PRESET_1 + 1);
        return {};
    }

    if (cls == 61001) {
        switch (obj) {
        case 7:
            return Command(IntAction::HOOK73);
        case 8:
            return Command(IntAction::HOOK75);
        case 9:
            return Command(IntAction::HOOK77);
        case 12:
        case 22:
        case 32:
        case 42:
            return IntObjectRoute{IntAction::REFRESH_PAGE, 3, obj / 10 - 1, true};
        default:
            return Shown();
        }
    }

    if (cls == 61006) {
        if (obj >= 200 && obj <= 207)
            return Command(IntAction::ASSIGN_SPEAKER, obj - 200);
        if (obj >= 300 && obj <= 307)
            return IntObjectRoute{IntAction::SPEAKER_MANAGER, 0, obj - 300, true};
        return Shown();
    }

    const int kind = BlockKindOfClass(cls);
    if (kind >= 0) {
        if (obj >= 10 && obj <= 82) {
            const int c = obj / 10 - 1;
            switch (obj % 10) {
            case 0:
                return IntObjectRoute{IntAction::COPY_BLOCK, kind, c, true};
            case 1:
                return IntObjectRoute{IntAction::PASTE_BLOCK, kind, c, true};
            case 2:
                return IntObjectRoute{IntAction::REFRESH_PAGE, kind, c, true};
            default:
                break;
            }
        }
        return Shown();
    }
    return {};
}
