#include "library/FwUpdateBase.h"

#include "foundation/AtomicFile.h"
#include "foundation/FirmwareConfig.h"
#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "library/ComFwLink.h"
#include "library/FwImage.h"

#include <ctime>
#include <filesystem>
#include <mutex>

namespace {

std::mutex g_dirLock;
std::string g_lastConfigDir;

// Class 4 objects reach 65535: no real image comes near this.
constexpr std::size_t MAX_IMAGE_BYTES = std::size_t(64) << 20;

std::string Str(int v) { return std::to_string(v); }

} // namespace

FwUpdateBase::FwUpdateBase(IOCPPool& pool) : FwUpdateBase(std::make_unique<ComFwLink>(pool)) {}

FwUpdateBase::FwUpdateBase(std::unique_ptr<DeviceLink> link) : link_(std::move(link))
{
    DeviceLink::Callbacks cb;
    cb.conChange = [this](int c) { OnConChange(c); };
    cb.error = [this](int c, int o, int code) { OnError(c, o, code); };
    cb.i32 = [this](int c, int o, const std::vector<int>& v) { OnReadValue(c, o, v); };
    cb.ack = [this](int c, int o) { OnWriteAck(c, o); };
    link_->Bind(std::move(cb));
}

FwUpdateBase::~FwUpdateBase()
{
    wait_.Cancel();
    link_->Stop(true);
}

int FwUpdateBase::ChecksForLevel(bool debugLevel, bool manufacturerLevel)
{
    if (debugLevel)
        return 0;
    if (manufacturerLevel)
        return CHECK_HARDWARE;
    return CHECK_HARDWARE | CHECK_REVISION;
}

std::string FwUpdateBase::LastConfigDir()
{
    std::lock_guard<std::mutex> g(g_dirLock);
    return g_lastConfigDir;
}

std::string FwUpdateBase::ImageNotFoundText(const std::string& lookedFor)
{
    return "binary - File not found\n" + lookedFor;
}

int FwUpdateBase::LoadFirmwareConfig(FwUpdateJob& job, const std::string& configPath)
{
    std::string path = configPath;
    if (path.empty()) {
        if (!Prompts)
            return -3;
        path = Prompts->ChooseConfigFile(ChooserStart.empty() ? LastConfigDir() : ChooserStart, ChooserTitle);
        if (path.empty())
            return -3;
        std::lock_guard<std::mutex> g(g_dirLock);
        g_lastConfigDir = std::filesystem::path(path).parent_path().string();
    }
    FirmwareConfig cfg(FirmwareConfig::READER_MAIN);
    if (cfg.Load(path) != 0) {
        LogAt(LOG_WARNING, "FwUpdateBase::LoadFirmwareConfig: Error on reading config file");
        return -3;
    }
    // Only a plain file name inside the configuration's folder is taken.
    const std::filesystem::path image = cfg.ImagePath(std::filesystem::path(path).parent_path());
    std::string bytes;
    if (image.empty() || !LoadFileBounded(image, bytes, MAX_IMAGE_BYTES) || bytes.empty()) {
        LogAt(LOG_WARNING, "FwUpdate::LoadFirmwareConfig: ERROR binary - File not found");
        if (Prompts)
            Prompts->ShowMessage(ImageNotFoundText(
                (image.empty() ? std::filesystem::path(path).parent_path() / cfg.Filename : image).string()));
        return -2;
    }
    if (ComputeChecksum(bytes) != cfg.Checksum) {
        LogAt(LOG_WARNING, "FwUpdate::LoadFirmwareConfig: ERROR invalid binary");
        if (Prompts)
            Prompts->ShowMessage("invalid binary");
        return -1;
    }
    job.name = image.stem().string();
    job.FwVersion = cfg.FwVersion;
    job.FwRevision = cfg.FwRevision;
    job.date = FwDateWord(std::time(nullptr));
    job.image = std::move(bytes);
    return 0;
}

void FwUpdateBase::Progress(int kind, int total)
{
    if (WhenProgress)
        WhenProgress(kind, total);
}

int FwUpdateBase::Fail(int total)
{
    Progress(-1, total);
    return -1;
}

bool FwUpdateBase::Write(int cls, int obj, int value)
{
    if (link_->WriteInts(cls, obj, {value}, false) == 0)
        return true;
    LogAt(LOG_WARNING, "FwUpdateBase::UpdateFirmware: ERROR IP=" + address_ + " writing OBJ(" + Str(cls) + "," +
                           Str(obj) + ")");
    return false;
}

int FwUpdateBase::UpdateFirmware(const std::string& address, const FwUpdateJob& job, int checks)
{
    wait_.Update([&] { hwVersion_ = swVersion_ = dateWord_ = answers_ = 0; });
    address_ = address;
    if (!FwImageFits(job.image)) {
        // Refused before the device is even reached: nothing is erased.
        LogAlways("FwUpdateBase::UpdateFirmware: image too large: " + std::to_string(job.image.size()) +
                  " bytes, the module addresses at most " + std::to_string(FW_MAX_IMAGE_BYTES) + ". IP=" + address);
        return Fail(4);
    }
    std::vector<int> words;
    ImageToWords(job.image, words);
    const int total = int(words.size() / FW_PAGE_WORDS) + 4;
    Progress(1, total);

    wait_.Reset();
    if (link_->Connect(0, address, Port) != 0) {
        LogAt(LOG_INFO, "FwUpdateBase::UpdateFirmware: ERROR Can't connect IP=" + address);
        return Fail(total);
    }
    if (!wait_.WaitUntil([&] { return connected_.load(); }, Timings.connectWait))
        return Fail(total);

    if (!Write(FwMsg::PREPARE_CLS, FwMsg::PREPARE_OBJ, 0))
        return Fail(total);
    wait_.Update([&] { answers_ = 0; });
    if (link_->Read(FwMsg::IDENT_CLS, FwMsg::HWSW_OBJ, false) != 0 ||
        link_->Read(FwMsg::IDENT_CLS, FwMsg::DATEWORD_OBJ, false) != 0 ||
        !wait_.WaitUntil([&] { return (answers_ & 12) == 12; }, Timings.identityWait)) {
        int bits = 0;
        wait_.Update([&] { bits = answers_; });
        LogAt(LOG_WARNING,
              "FwUpdateBase::UpdateFirmware: Error on waiting for Data. Flags=" + Str(bits) + " IP=" + address);
        return Fail(total);
    }
    int hw = 0, sw = 0;
    wait_.Update([&] {
        hw = hwVersion_;
        sw = swVersion_;
    });
    bool ok = true;
    if (hw != job.FwVersion) {
        // Without the check (debug level) the user decides; nobody flashes
        // another module's firmware without being asked.
        if ((checks & CHECK_HARDWARE) || !ConfirmHardware || !ConfirmHardware(hw, job.FwVersion)) {
            LogAt(LOG_WARNING, "FwUpdateBase::UpdateFirmware: Version Error. IP=" + address);
            ok = false;
        }
    }
    if ((checks & CHECK_REVISION) && sw > job.FwRevision) {
        LogAlways("FwUpdateBase::UpdateFirmware: Revision Error. IP=" + address + " Device=" + Str(sw) +
                  " File=" + Str(job.FwRevision));
        ok = false;
    }
    if (!ok)
        return Fail(total);

    if (!wait_.Pause(Timings.settle))
        return Fail(total);
    deviceErrors_ = 0;
    Progress(1, total);

    if (!Write(FwMsg::PREPARE_CLS, FwMsg::PREPARE_OBJ, 0) || !Write(FwMsg::LOADER_CLS, FwMsg::LOADER_OBJ, 1) ||
        !Write(FwMsg::HDR_CLS, FwMsg::DATE_OBJ, job.date) || !Write(FwMsg::HDR_CLS, FwMsg::VERSION_OBJ, job.FwVersion) ||
        !Write(FwMsg::HDR_CLS, FwMsg::REVISION_OBJ, job.FwRevision))
        return Fail(total);

    wait_.Arm(FwMsg::HDR_CLS, FwMsg::NAME_OBJ);
    if (WriteName(FwMsg::HDR_CLS, FwMsg::NAME_OBJ, job.name.c_str()) != 0 ||
        wait_.Wait(Timings.nameAck) != FwAckWait::ACKED) {
        LogAt(LOG_WARNING, "FwUpdateBase::UpdateFirmware: Timeout error. IP=" + address);
        return Fail(total);
    }

    if (ErasePage() != 0) {
        LogAt(LOG_WARNING, "FwUpdateBase::UpdateFirmware: ERROR IP=" + address + " Progarmming Page:");
        return Fail(total);
    }
    Progress(1, total);

    LogAt(LOG_DEBUG, "FwUpdateBase::UpdateFirmware: IP= " + address + " Try programming " + Str(int(words.size())) +
                         " Words");
    int at = 0;
    for (int page = 0; at < int(words.size()); ++page) {
        const int r = WritePage(page, words.data() + at, int(words.size()) - at);
        if (r < 0) {
            LogAt(LOG_WARNING, "FwUpdateBase::UpdateFirmware: ERROR " + address + " Writing Page: " + Str(page));
            return Fail(total);
        }
        Progress(1, total);
        at += r;
    }

    if (!Write(FwMsg::HDR_CLS, FwMsg::COMMIT_OBJ, 1))
        return Fail(total);
    Progress(0, total);
    if (!Write(FwMsg::HDR_CLS, FwMsg::COMMIT_OBJ, 1))
        return Fail(total);
    // The owner stops the link at once when this returns: the finish must
    // not wait in the batch for a frame that would never leave.
    link_->Flush();
    if (!wait_.Pause(Timings.finishPause))
        return Fail(total);
    LogAt(LOG_INFO, "FwUpdateBase::UpdateFirmware: IP=" + address + " Programming done.");
    Progress(-1, total);
    return 0;
}

int FwUpdateBase::WriteName(int cls, int obj, const char* text)
{
    const int r = link_->WriteInts(cls, obj, PackName16(text ? std::string_view(text) : std::string_view()), false);
    // Awaited: it leaves at once instead of after the batching delay.
    if (r == 0)
        link_->Flush();
    return r;
}

int FwUpdateBase::ErasePage()
{
    LogAt(LOG_INFO, "FwUpdateBase::ErasePage:Enter ErasePage IP=" + address_);
    const int value = EraseBoth ? int(SecretSettings::Current()->EraseGuardValue()) : 0;
    const int allowed = EraseBoth ? Timings.eraseBoth : Timings.eraseOne;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        wait_.Arm(FwMsg::HDR_CLS, FwMsg::ERASE_OBJ);
        if (EraseBoth)
            LogAt(LOG_NOTE, "FwUpdate::ErasePage: Erasing both pages");
        if (link_->WriteInts(FwMsg::HDR_CLS, FwMsg::ERASE_OBJ, {value}, false) != 0) {
            wait_.Wait(0);
            break;
        }
        link_->Flush();
        const FwAckWait::Result r = wait_.Wait(allowed);
        if (r == FwAckWait::ACKED)
            return 0;
        if (r == FwAckWait::LINK_LOST || r == FwAckWait::CANCELLED)
            break;
    }
    LogAt(LOG_WARNING, "FwUpdate::ErasePage: Error on erasing. IP=" + address_);
    return -1;
}

int FwUpdateBase::WritePage(int page, const int* words, int left)
{
    int cls = 0, obj = 0;
    FwPageAddress(page, cls, obj);
    const int n = left < FW_PAGE_WORDS ? left : FW_PAGE_WORDS;
    std::vector<int> data(FW_PAGE_WORDS, 0);
    for (int i = 0; i < n; ++i)
        data[std::size_t(i)] = words[i];
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        wait_.Arm(cls, obj);
        if (link_->WriteInts(cls, obj, data, false) != 0) {
            wait_.Wait(0);
            LogAt(LOG_NOTE, "FwUpdateBase::WritePage: ERROR IP=" + address_ + " writing OBJ(" + Str(cls) + "," +
                                Str(obj) + ")");
            return -1;
        }
        // One page is in flight at a time: the batching delay would only slow every page.
        link_->Flush();
        const FwAckWait::Result r = wait_.Wait(Timings.pageAck);
        if (r == FwAckWait::ACKED)
            return n;
        if (r == FwAckWait::LINK_LOST || r == FwAckWait::CANCELLED)
            return -1;
        LogAt(LOG_INFO, "FwUpdateBase::WritePage: IP= " + address_ + " RETRY OBJ(" + Str(cls) + "," + Str(obj) + ")");
    }
    return -2;
}

void FwUpdateBase::OnConChange(int change)
{
    if (change == DeviceLink::CON_CONNECTED) {
        LogAt(LOG_DEBUG, "FwUpdateBase::OnConChange: Connect " + address_);
        wait_.Update([&] { connected_ = true; });
    } else {
        LogAt(LOG_DEBUG, "FwUpdateBase::OnConChange: DisConnect " + address_);
        connected_ = false;
        // Whatever is awaited, nothing more can come on this link.
        wait_.OnLinkLost();
    }
}

void FwUpdateBase::OnError(int cls, int obj, int code)
{
    wait_.OnError(cls, obj, code);
    if ((cls == 0 && (obj == 0 || obj == 1)) || (cls == 6 && obj == 3))
        return;
    LogAt(LOG_WARNING, "FwUpdateBase::OnError: <<<< ERROR >>>>  IP=" + address_ + " Obj(" + Str(cls) + "," +
                           Str(obj) + ") " + link_->Host() + " Errorcode=" + Str(code));
    deviceErrors_++;
}

void FwUpdateBase::OnReadValue(int cls, int obj, const std::vector<int>& values)
{
    wait_.OnValue(cls, obj);
    if (cls != FwMsg::IDENT_CLS || values.empty())
        return;
    const int v = values[0];
    if (obj == FwMsg::HWSW_OBJ)
        wait_.Update([&] {
            hwVersion_ = int(std::uint32_t(v) >> 16);
            swVersion_ = v & 0xFFFF;
            answers_ |= 4;
        });
    else if (obj == FwMsg::DATEWORD_OBJ)
        wait_.Update([&] {
            dateWord_ = v;
            answers_ |= 8;
        });
}

void FwUpdateBase::OnWriteAck(int cls, int obj) { wait_.OnAck(cls, obj); }

int FwUpdateBase::HardwareVersion()
{
    int v = 0;
    wait_.Update([&] { v = hwVersion_; });
    return v;
}

int FwUpdateBase::SoftwareVersion()
{
    int v = 0;
    wait_.Update([&] { v = swVersion_; });
    return v;
}

int FwUpdateBase::DateWord()
{
    int v = 0;
    wait_.Update([&] { v = dateWord_; });
    return v;
}
