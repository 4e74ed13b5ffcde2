#include "app/core/PasswordDlg2C.h"

#include "app/core/ManufacturerIdentity.h"
#include "foundation/FramedStream.h"
#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "platform/ProgramDir.h"

#include <algorithm>

std::atomic<PasswordDlg2C*> g_LoginDlg{nullptr};

namespace {

constexpr std::uint32_t ManufacturerBits = PasswordDlg2C::MANUFACTURER_REQUESTED | PasswordDlg2C::MANUFACTURER_ACTIVE;
constexpr std::uint32_t SuperUserBits = PasswordDlg2C::SUPERUSER_REQUESTED | PasswordDlg2C::SUPERUSER_ACTIVE;
constexpr std::uint32_t DebugBits = PasswordDlg2C::DEBUG_REQUESTED | PasswordDlg2C::DEBUG_ACTIVE;

// The SuperUser password counts by its first 16 bytes (the stored form held
// no more).
std::string_view First16(std::string_view text)
{
    return text.substr(0, 16);
}

// Sets and clears bits of the atomic word (GUI thread only writes it).
void Set(std::atomic<std::uint32_t>& f, std::uint32_t bits)
{
    f.fetch_or(bits);
}

void Clear(std::atomic<std::uint32_t>& f, std::uint32_t bits)
{
    f.fetch_and(~bits);
}

} // namespace

PasswordDlg2C::PasswordDlg2C(std::shared_ptr<LoginDialogs> dialogs, std::filesystem::path loginFile)
    : dialogs_(std::move(dialogs)), loginFile_(std::move(loginFile))
{
    if (loginFile_.empty())
        loginFile_ = GetProgramDir() / "login.bin";
}

PasswordDlg2C::~PasswordDlg2C()
{
    std::string error;
    if (!StoreLogin(&error)) {
        LogAt(LOG_WARNING, "PasswordDlg2C: " + error);
        if (storeFailure_)
            storeFailure_(error);
        else if (dialogs_)
            dialogs_->Message(error);
    }
}

std::uint32_t PasswordDlg2C::FlagsAfterReading(std::uint32_t f)
{
    if (f & MANUFACTURER_ACTIVE)
        f = (f & ~MANUFACTURER_ACTIVE) | MANUFACTURER_REQUESTED;
    if (f & MANUFACTURER_REQUESTED)
        f &= ~SuperUserBits;
    else if (f & SUPERUSER_ACTIVE)
        f = (f & ~SUPERUSER_ACTIVE) | SUPERUSER_REQUESTED;
    if (f & DEBUG_ACTIVE)
        f = (f & ~DEBUG_ACTIVE) | DEBUG_REQUESTED;
    return f;
}

std::uint32_t PasswordDlg2C::FlagsForWriting(std::uint32_t f)
{
    if (f & MANUFACTURER_ACTIVE)
        f = (f & ~(MANUFACTURER_ACTIVE | SuperUserBits)) | MANUFACTURER_REQUESTED;
    if (f & DEBUG_ACTIVE)
        f = (f & ~DEBUG_ACTIVE) | DEBUG_REQUESTED;
    return f;
}

bool PasswordDlg2C::LoadLogin()
{
    std::int32_t f = 0;
    std::string hash;
    if (!LoadFramedFile(
            loginFile_, [&](FramedStream& s) { s % f % hash; }, 1 << 16)) {
        flags = 0;
        superUserPassword_.clear();
        newSuperUserPassword_.clear();
        return false;
    }
    flags = FlagsAfterReading(static_cast<std::uint32_t>(f));
    // Anything but a well-formed hash (an old scrambled form, a damaged text)
    // is no password: no SuperUser level is offered.
    superUserPassword_ = SecretSettings::IsPasswordHash(hash) ? hash : std::string();
    newSuperUserPassword_ = superUserPassword_;
    return true;
}

bool PasswordDlg2C::StoreLogin(std::string* error)
{
    // The changes are made in the flags themselves.
    const std::uint32_t f = FlagsForWriting(flags.load());
    flags = f;
    std::int32_t word = static_cast<std::int32_t>(f);
    std::string hash = newSuperUserPassword_;
    return StoreFramedFile(
        loginFile_, [&](FramedStream& s) { s % word % hash; }, error);
}

bool PasswordDlg2C::HasSuperUserPassword() const
{
    return SecretSettings::IsPasswordHash(superUserPassword_);
}

void PasswordDlg2C::SetSuperUserPassword(std::string_view password)
{
    if (password.empty())
        return;
    newSuperUserPassword_ = SecretSettings::MakePasswordHash(First16(password));
}

int PasswordDlg2C::Run()
{
    LoadLogin();
    bool ctrl = false;
    for (int i = 0; i < 10; ++i) {
        if (dialogs_ && dialogs_->IsCtrlDown())
            ctrl = true;
        if (dialogs_)
            dialogs_->Pause(std::chrono::milliseconds(100));
    }
    const std::uint32_t requested = flags.load();
    if (!(requested & (MANUFACTURER_REQUESTED | SUPERUSER_REQUESTED)) && !ctrl)
        return 1;

    ModeDialog(true);
    int result = 1;
    const std::uint32_t f = flags.load();
    if (f & MANUFACTURER_REQUESTED)
        result = (f & MANUFACTURER_ACTIVE) ? 1 : 0;
    else if (f & SUPERUSER_REQUESTED)
        result = (f & SUPERUSER_ACTIVE) ? 1 : 0;
    else
        Clear(flags, ManufacturerBits | SuperUserBits);
    // A refused level keeps its request, so that login.bin makes the next
    // start ask again; an active level is written back as a request anyway.
    if (result == 1)
        Clear(flags, MANUFACTURER_REQUESTED | SUPERUSER_REQUESTED);
    return result;
}

void PasswordDlg2C::ModeDialog(bool atStart)
{
    if (!dialogs_)
        return;
    const std::uint32_t atOpen = flags.load();
    ModeDialogState state;
    state.offerSuperUser = HasSuperUserPassword();
    if (atOpen & ManufacturerBits)
        state.mode = ModeDialogState::Manufacturer;
    else if ((atOpen & SuperUserBits) && state.offerSuperUser)
        state.mode = ModeDialogState::SuperUser;
    // A debug request kept in login.bin is no debug level until its password
    // was given: after a start without the dialog the box is not ticked.
    state.debugMode = (atOpen & (atStart ? DebugBits : DEBUG_ACTIVE)) != 0;
    if (!dialogs_->RunModeDialog(state))
        return;
    changed = true;

    std::string entered;
    switch (state.mode) {
    case ModeDialogState::Manufacturer:
        if (!(atOpen & MANUFACTURER_ACTIVE) && dialogs_->AskPassword("Password for Manufacturer", entered)) {
            if (CheckManufacturerLevelPassword(entered)) {
                Set(flags, MANUFACTURER_ACTIVE);
            } else {
                dialogs_->Message("Wrong Password");
                changed = false;
            }
        }
        Set(flags, MANUFACTURER_REQUESTED);
        break;
    case ModeDialogState::SuperUser:
        if (!(atOpen & SUPERUSER_ACTIVE) && dialogs_->AskPassword("Password for SuperUser", entered)) {
            const auto settings = SecretSettings::Current();
            const bool own =
                HasSuperUserPassword() && SecretSettings::VerifyPasswordHash(superUserPassword_, First16(entered));
            const bool master = settings->CheckMasterPassword(First16(entered));
            if (own || master) {
                Set(flags, SUPERUSER_ACTIVE);
            } else {
                dialogs_->Message("Wrong Password");
                changed = false;
            }
        }
        Set(flags, SUPERUSER_REQUESTED);
        break;
    default:
        Clear(flags, ManufacturerBits | SuperUserBits);
        break;
    }
    std::fill(entered.begin(), entered.end(), '\0');
    entered.clear();

    if (!state.debugMode) {
        Clear(flags, DebugBits);
        return;
    }
    if (atOpen & DEBUG_ACTIVE)
        return;
    // A wrong or cancelled debug password leaves the debug level off, silently.
    if (!dialogs_->AskPassword("Password for Debug", entered) ||
        !SecretSettings::Current()->CheckDebugPassword(entered)) {
        std::fill(entered.begin(), entered.end(), '\0');
        return;
    }
    std::fill(entered.begin(), entered.end(), '\0');
    Set(flags, DEBUG_ACTIVE);

    // The debug level may choose the installation's identity.
    state.showManId = true;
    state.manIds.clear();
    state.manIdIndex = -1;
    for (std::size_t i = 0; i < g_ManufacturerTable.GetCount(); ++i) {
        state.manIds.emplace_back(g_ManufacturerTable[i].id, g_ManufacturerTable[i].name);
        if (state.manIdIndex < 0 && g_ManufacturerTable[i].id == g_ManufacturerId)
            state.manIdIndex = static_cast<int>(i);
    }
    if (dialogs_->RunModeDialog(state) && state.manIdIndex >= 0 &&
        static_cast<std::size_t>(state.manIdIndex) < g_ManufacturerTable.GetCount()) {
        SelectManufacturer(g_ManufacturerTable[static_cast<std::size_t>(state.manIdIndex)]);
        LogAt(LOG_INFO, "PasswordDlg2C::ModeDialog: man_id=" + std::to_string(g_ManufacturerId.load()));
    }
}

void PasswordDlg2C::ChangeMode()
{
    changed = false;
    ModeDialog(false);
    // An identity chosen here keeps only the salted form of its password too.
    SealManufacturerPassword();
    if (changed && dialogs_)
        dialogs_->Message("Please Restart Software");
}
