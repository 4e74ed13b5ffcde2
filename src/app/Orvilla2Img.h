#pragma once
// The program's image list: 130 images by index and by name, which the
// toolbar, the menus, the device tiles and the network view draw from. The
// indices are an interface: device menus and tiles name images by number
// (5 the tile icon of a product without one, 11 set device type, 15 remove,
// 16 reload, 17 invert direction, 19 import, 20 export, 59 info, 91
// reconnect, 92 disconnect, 110 firmware, 115 library, 119 edit, 121 notify,
// 128 rotate encoder), so a name never moves to another index.
//
// Each image is "<name>.png" of the installation's folder "Grafik" when that
// file loads, else the picture drawn here (Drawn), so a damaged or partial
// installation still shows an icon for every entry. The files of the sample
// installation are written from Drawn by tools/mkicons.
//
// Filled once, under a lock, on first use; safe to read from any thread.

#include <QImage>

#include <filesystem>
#include <string_view>

// The list in index order, as X(name) items.
// clang-format off
#define ORVILLA2IMG_LIST(X) \
    X(logo_16x16) X(logo_32x32) X(interface_16) X(interface_24) X(device_16) X(devicon) X(AddDev) X(AddGroup) \
    X(group_16) X(LoadSys) X(StoreSys) X(devtype) X(LoadSys_24) X(StoreSys_24) X(StoreSys_S) X(remove) X(reload) \
    X(invert) X(clearsys_24) X(open) X(save) X(LoadSys1) X(LoadSys2) X(LoadSys3) X(LoadSys4) X(LoadSys5) X(LoadSys6) \
    X(LoadSys7) X(LoadSys8) X(LoadSys1_24) X(LoadSys2_24) X(LoadSys3_24) X(LoadSys4_24) X(LoadSys5_24) \
    X(LoadSys6_24) X(LoadSys7_24) X(LoadSys8_24) X(RFN) X(STN) X(NetScn) X(NetScn_24) X(mBridge) X(sidebar) X(Mute) \
    X(DeMute) X(StoreDevParam) X(exit_3) X(exit_3_S) X(devlist_24) X(devupdate_24) X(libedit_24) X(rename_24) \
    X(syssetting_24) X(crypt_24) X(help_24) X(language_24) X(windows_24) X(layout_24) X(about_24) X(info_24) \
    X(new_file) X(close_file) X(copy) X(cut) X(paste) X(erase) X(undo) X(redo) X(find) X(print) X(zoom_in) \
    X(zoom_out) X(zoom_fit) X(zoom_tiny) X(zoom_small) X(zoom_normal) X(zoom_large) X(zoom_verylarge) \
    X(zoom_extreme) X(import_16) X(export_16) X(up) X(down) X(left) X(right) X(ok) X(cancel) X(warning) X(error) \
    X(question) X(lock) X(reconnect) X(disconnect) X(online) X(offline) X(link) X(unlink) X(speaker) X(speaker_24) \
    X(amp) X(amp_24) X(mixer) X(meter) X(eq) X(crossover) X(limiter) X(delay) X(gain) X(phase) X(fir) X(firmware) \
    X(chip) X(network) X(ethernet) X(serial) X(libover_24) X(preset) X(preset_24) X(user) X(pen_24) X(manufacturer) \
    X(signal) X(identify) X(folder) X(file) X(system_16) X(clock) X(star) X(encoder) X(check)
// clang-format on

class Orvilla2Img {
public:
    enum Id : int {
#define ORVILLA2IMG_ENUM(name) name,
        ORVILLA2IMG_LIST(ORVILLA2IMG_ENUM)
#undef ORVILLA2IMG_ENUM
            COUNT
    };

    static_assert(COUNT == 130, "the list has 130 images");

    // Name of image i (0 .. COUNT-1), nullptr outside.
    static const char* Name(int index);
    // Index of a name (case-sensitive, as the file names), -1 when there is none.
    static int Find(std::string_view name);

    // The image of the list; null only for an index or name outside it.
    static QImage Get(int index);
    static QImage Get(std::string_view name);
    // The picture drawn here for image i (null outside the list).
    static QImage Drawn(int index);

    // Takes every image again: "<name>.png" from folder when it loads, else
    // the drawn picture. The count of images taken from files.
    static int LoadFolder(const std::filesystem::path& folder);
};
