#pragma once
// The login: the access level the user works at (user, manufacturer,
// SuperUser, each possibly with debug), chosen at start-up and from the
// Settings menu, remembered in login.bin, and read by every access query of
// the program from any thread.
//
// login.bin (program directory) is the framed stream of
//   flags                  32-bit level bits below, changed on writing:
//                          active manufacturer -> requested (clears the
//                          SuperUser bits), active debug -> requested,
//                          active SuperUser written as it is
//   SuperUser password     text: a salted password hash (SecretSettings
//                          form), empty when none is set
// and on reading: active manufacturer -> requested; a manufacturer request
// clears both SuperUser bits, else active SuperUser -> requested; active
// debug -> requested. A missing or broken file: no bits, no password.
//
// Passwords are never kept or stored in a reversible form: the SuperUser
// password is a salted hash, the master, debug and alias passwords are
// checked through SecretSettings, the manufacturer password in constant time
// or against its salted hash. Nothing secret is logged.

#include "app/core/LoginDialogs.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <functional>
#include <string_view>

class FramedStream;

class PasswordDlg2C {
public:
    // Level bits of `flags`.
    enum : std::uint32_t {
        MANUFACTURER_REQUESTED = 0x01,
        DEBUG_REQUESTED = 0x02,
        SUPERUSER_REQUESTED = 0x04,
        MANUFACTURER_ACTIVE = 0x10,
        DEBUG_ACTIVE = 0x20,
        SUPERUSER_ACTIVE = 0x80,
    };

    // dialogs: what the login shows (null: nothing can be shown, every
    // dialog counts as cancelled). loginFile: empty for the program
    // directory's login.bin.
    explicit PasswordDlg2C(std::shared_ptr<LoginDialogs> dialogs = nullptr, std::filesystem::path loginFile = {});
    PasswordDlg2C(const PasswordDlg2C&) = delete;
    PasswordDlg2C& operator=(const PasswordDlg2C&) = delete;
    // Writes login.bin (a failed write is reported with its path).
    virtual ~PasswordDlg2C();

    // At start-up: reads login.bin, polls Ctrl for one second, and shows the
    // mode dialog when Ctrl was held or the manufacturer or SuperUser level is
    // requested. 1: the main window may open; 0: it may not.
    virtual int Run();
    // The mode dialog with its password prompts.
    // atStart: the start-up dialog, which offers the stored request (ticked)
    // for confirmation; later the dialog shows the level in force.
    void ModeDialog(bool atStart);
    // The Settings menu's "User Mode": the mode dialog, then "Please Restart
    // Software" when it was confirmed.
    void ChangeMode();

    bool IsManufacturer() const { return (flags.load() & MANUFACTURER_ACTIVE) != 0; }
    bool IsDebug() const { return (flags.load() & DEBUG_ACTIVE) != 0; }
    bool IsSuperUser() const { return (flags.load() & SUPERUSER_ACTIVE) != 0; }

    // A valid SuperUser password hash is stored.
    bool HasSuperUserPassword() const;
    // The SuperUser password written at the end of the run (in force at the
    // next start): the hash of the text's first 16 bytes; an empty text
    // leaves the password as it was.
    void SetSuperUserPassword(std::string_view password);

    // Read by the access queries on any thread, changed on the GUI thread.
    std::atomic<std::uint32_t> flags{0};
    // Set when the mode dialog was confirmed; cleared by a wrong password.
    bool changed = false;

    // The bit changes of login.bin (exposed for the tests of the format).
    static std::uint32_t FlagsAfterReading(std::uint32_t f);
    static std::uint32_t FlagsForWriting(std::uint32_t f);

    bool LoadLogin();
    bool StoreLogin(std::string* error);
    // Where a failed write of login.bin at the end goes instead of the
    // login's own message: the closing sequence tells of all the end's
    // failed writes at once.
    void ReportStoreFailureTo(std::function<void(const std::string&)> sink) { storeFailure_ = std::move(sink); }

protected:
    std::shared_ptr<LoginDialogs> dialogs_;
    std::filesystem::path loginFile_;
    // Salted hashes; empty when none.
    std::string superUserPassword_;
    std::string newSuperUserPassword_;
    std::function<void(const std::string&)> storeFailure_;
};

// The login object while it lives (set right after construction, cleared
// before destruction); the access queries answer false while it is null.
extern std::atomic<PasswordDlg2C*> g_LoginDlg;
