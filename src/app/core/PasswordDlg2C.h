#pragma once
// The login object: the access level the user works at, chosen at start-up
// and read by every access query of the program, from any thread.
//
// Until the login is built (issue 19: mode dialog, passwords, login.bin) this
// stand-in opens the main window at the user level: Run answers 1 with every
// level bit clear, and nothing is read or written.

#include <atomic>
#include <cstdint>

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

    PasswordDlg2C();
    PasswordDlg2C(const PasswordDlg2C&) = delete;
    PasswordDlg2C& operator=(const PasswordDlg2C&) = delete;
    // Writes the login state (issue 19).
    virtual ~PasswordDlg2C();

    // 1: the main window may open; 0: it may not.
    virtual int Run();

    bool IsManufacturer() const { return (flags.load() & MANUFACTURER_ACTIVE) != 0; }
    bool IsDebug() const { return (flags.load() & DEBUG_ACTIVE) != 0; }
    bool IsSuperUser() const { return (flags.load() & SUPERUSER_ACTIVE) != 0; }

    // Read by the access queries on any thread, changed on the GUI thread.
    std::atomic<std::uint32_t> flags{0};
};

// The login object while it lives (set right after construction, cleared
// before destruction); the access queries answer false while it is null.
extern std::atomic<PasswordDlg2C*> g_LoginDlg;
