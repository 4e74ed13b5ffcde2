#pragma once
// Where a change of an int object of the handler's device goes before the
// family sees it. Objects of the internal classes (InternalObject) never reach a
// device: some are commands that call a handler operation, some are block
// commands of a channel, and the rest of a few classes are only shown.

enum class IntAction {
    NONE,
    OBJECT_CALLBACK,     // ObjectCallback(value)
    UPDATE_PRESET_NAME,  // UpdatePresetName(value)
    STORE_PARAMETERS,    // StoreParameters()
    LOAD_PRESET,         // LoadPreset(arg)
    RENAME,              // Rename(arg)
    HOOK73,              // ReservedHook73(devId, values)
    HOOK75,              // ReservedHook75(devId, values)
    HOOK77,              // ReservedHook77(devId, values)
    REFRESH_PAGE,        // RefreshPage(kind, arg)
    COPY_BLOCK,          // CopyBlock(devId, kind, arg)
    PASTE_BLOCK,         // PasteBlock(devId, kind, arg)
    ASSIGN_SPEAKER,      // AssignSpeaker(arg)
    SPEAKER_MANAGER,     // the speaker manager of entry arg (debug and manufacturer access only)
};

struct IntObjectRoute {
    IntAction action = IntAction::NONE;
    int kind = 0; // block or page kind
    int arg = 0;  // preset, entry or channel
    // Whether the family's DeviceObjectCallback sees the change afterwards.
    bool toFamily = true;
};

IntObjectRoute RouteIntObject(int cls, int obj);
