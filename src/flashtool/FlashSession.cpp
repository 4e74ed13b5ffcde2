#include "flashtool/FlashSession.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/ModuleIdentifiers.h"
#include "foundation/SecretSettings.h"
#include "library/FwImage.h"
#include "library/FwUpdateBase.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

constexpr std::size_t MAX_IMAGE_BYTES = std::size_t(64) << 20;

std::string Str(int v) { return std::to_string(v); }

} // namespace

FlashSession::FlashSession() = default;

FlashSession::FlashSession(std::unique_ptr<DeviceLink> link) : CAspClass(std::move(link)) {}

FlashSession::~FlashSession()
{
    StopInstallation();
    CloseLink();
}

void FlashSession::Notify(const std::function<void()>& fn)
{
    if (fn)
        fn();
}

void FlashSession::RequestDeviceInfo()
{
    static const int pairs[][2] = {{1, 2}, {1, 3}, {1, 5}, {1, 6}, {1, 12}, {1, 13}, {9, 2}, {9, 7}, {9, 8}, {9, 9}};
    for (const auto& p : pairs)
        Request(p[0], p[1]);
}

FlashIdentity FlashSession::Identity() const
{
    std::lock_guard<std::mutex> g(idLock_);
    return id_;
}

std::string FlashSession::FormatSerial(int v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.8d", v);
    return b;
}

std::string FlashSession::FormatMode(int v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%Xh", unsigned(v));
    return b;
}

std::string FlashSession::FormatVersion(int v)
{
    return "HWV=" + Str(int(unsigned(v) >> 16)) + "." + Str(v & 0xFFFF);
}

std::string FlashSession::FormatDate(int v)
{
    return Str(int(unsigned(v) >> 24)) + "." + Str((v >> 16) & 0xFF) + "." + Str(v & 0xFFFF);
}

std::string FlashSession::NameFromWords(const std::vector<int>& words)
{
    std::string s;
    for (std::size_t k = 0; k < words.size() && k < 4; ++k)
        for (int j = 0; j < 4; ++j) {
            const char c = static_cast<char>((unsigned(words[k]) >> (8 * j)) & 0xFF);
            if (c == 0)
                return s;
            // Texts from the device are shown as plain text without control characters.
            s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
        }
    return s;
}

const std::vector<std::pair<int, std::string>>& FlashSession::Identifiers()
{
    static const std::vector<std::pair<int, std::string>> list = [] {
        std::vector<std::pair<int, std::string>> l;
        for (int k : {0, 1, 2})
            l.push_back({k, ModuleIdentifierText(k)});
        for (int k = 11; k <= 27; ++k)
            l.push_back({k, ModuleIdentifierText(k)});
        l.push_back({-1, ModuleIdentifierText(-1)});
        return l;
    }();
    return list;
}

void FlashSession::OnMsg(int cls, int obj, const std::vector<int>& values)
{
    const int v = values.empty() ? 0 : values[0];
    std::string line;
    {
        std::lock_guard<std::mutex> g(idLock_);
        if (cls == 1 && obj == 2) {
            answered_ = true;
        } else if (cls == 1 && obj == 3) {
            id_.serial = FormatSerial(v);
            answered_ = true;
            line = "ZyrComTest::ReceivedSerial: SERIAL=" + Str(v);
        } else if (cls == 1 && obj == 5) {
            id_.kennung = v;
            line = "ZyrComTest::ReceivedKennung: KEnnung=" + Str(v);
        } else if (cls == 1 && obj == 6) {
            id_.mode = FormatMode(v);
            line = "ZyrComTest::CheckDevice: Mode=" + Str(v);
        } else if (cls == 1 && obj == 12) {
            id_.version = FormatVersion(v);
            line = "ZyrComTest::ReceivedVersion: VERSION=" + Str(v);
        } else if (cls == 1 && obj == 13) {
            id_.date = FormatDate(v);
            line = "KavroConfig::ReceivedDate: DATUM=" + Str(v);
        } else if (cls == 9 && obj == 2) {
            id_.name = NameFromWords(values);
            line = "ZyrComTest::ReceivedName: NAME=" + id_.name;
        } else if (cls == 9 && obj == 7) {
            id_.oemUserName = NameFromWords(values);
            line = "ZyrComTest::ReceivedOEMName: NAME=" + id_.oemUserName;
        } else if (cls == 9 && obj == 8) {
            id_.oemDeviceName = NameFromWords(values);
            line = "ZyrComTest::CheckDevice: ReceivedDeviceName=" + id_.oemDeviceName;
        } else if (cls == 9 && obj == 9) {
            id_.libraryName = NameFromWords(values);
            line = "ZyrComTest::CheckDevice: ReceivedLibraryName=" + id_.libraryName;
        } else {
            return;
        }
    }
    if (!line.empty())
        LogAt(LOG_INFO, line);
    if (cls == 1 && obj == 2)
        Notify([&] {
            if (WhenOnline)
                WhenOnline(true);
        });
    Notify(WhenIdentity);
}

void FlashSession::OnError_CB(int cls, int obj, int code)
{
    LogAt(LOG_INFO, "OnError_CB: ERROR OBJ(" + Str(cls) + "," + Str(obj) + ")=" + Str(code));
    ack_.OnError(cls, obj, code);
}

void FlashSession::OnWriteOk(int cls, int obj) { ack_.OnAck(cls, obj); }

void FlashSession::OnConChange(int change)
{
    if (change == DeviceLink::CON_CONNECTED) {
        ack_.Reset();
        RequestDeviceInfo();
        if (WhenOnline)
            WhenOnline(true);
    } else {
        answered_ = false;
        // Nothing more can arrive on this link: a running installation fails now.
        ack_.OnLinkLost();
        if (WhenOnline)
            WhenOnline(false);
    }
}

int FlashSession::WaitAck(int timeoutMs)
{
    switch (ack_.Wait(timeoutMs)) {
    case FwAckWait::ACKED:
        return 1;
    case FwAckWait::TIMEOUT:
        return 0;
    default:
        return -1;
    }
}

bool FlashSession::InstallFirmware(const std::string& imagePath, int fwVersion, int fwRevision, bool eraseBoth,
                                   std::string* message)
{
    auto refuse = [&](const char* text) {
        if (message)
            *message = text;
        return false;
    };
    std::lock_guard<std::mutex> g(threadLock_);
    if (installing_.load())
        return refuse("Firmware update running");
    _FWUpdate job;
    if (!LoadFileBounded(imagePath, job.image, MAX_IMAGE_BYTES) || job.image.empty()) {
        if (message)
            *message = FwUpdateBase::ImageNotFoundText(imagePath);
        return false;
    }
    if (!FwImageFits(job.image))
        return refuse("binary - File too large");
    if (ComputeChecksum(job.image) != Config.Checksum)
        return refuse("invalid binary");
    job.name = std::filesystem::path(imagePath).stem().string();
    job.fwVersion = fwVersion;
    job.fwRevision = fwRevision;
    if (thread_.joinable())
        thread_.join();
    result_ = 0;
    installing_ = true;
    thread_ = std::thread([this, job = std::move(job), eraseBoth] {
        const int r = UpdateFirmware(job, eraseBoth) == 0 ? 1 : -1;
        result_ = r;
        installing_ = false;
        if (WhenInstalled)
            WhenInstalled(r);
    });
    return true;
}

void FlashSession::StopInstallation()
{
    std::lock_guard<std::mutex> g(threadLock_);
    if (thread_.joinable()) {
        ack_.Cancel();
        thread_.join();
    }
}

bool FlashSession::Send(int cls, int obj, const std::vector<int>& values, bool awaited)
{
    if (CAspClass::Send(cls, obj, values) == 0) {
        // Holding an entry whose answer paces the sequence in the batch only
        // adds the batching delay to every step.
        if (awaited)
            Flush();
        return true;
    }
    LogAt(LOG_WARNING, "KavroConfig::UpdateFirmware: ERROR writing OBJ(" + Str(cls) + "," + Str(obj) + ")");
    return false;
}

int FlashSession::UpdateFirmware(const _FWUpdate& job, bool eraseBoth)
{
    if (!FwImageFits(job.image)) {
        // Pages past the last address would overwrite the image's start.
        LogAt(LOG_WARNING, "UpdateFirmware: image too large: " + std::to_string(job.image.size()) + " bytes");
        return -1;
    }
    const std::vector<int> name = PackName16(job.name);
    // The last 1-3 bytes of an image that is not whole words are completed
    // with zero bytes and sent; dropping them would install a cut image.
    std::vector<int> words;
    ImageToWords(job.image, words);

    if (!Send(FwMsg::PREPARE_CLS, FwMsg::PREPARE_OBJ, {0}) || !Send(FwMsg::LOADER_CLS, FwMsg::LOADER_OBJ, {1}) ||
        !ack_.Pause(Timings.afterLoader))
        return -1;
    if (!Send(FwMsg::HDR_CLS, FwMsg::DATE_OBJ, {FwDateWord(std::time(nullptr))}) || !ack_.Pause(Timings.afterHeader) ||
        !Send(FwMsg::HDR_CLS, FwMsg::VERSION_OBJ, {job.fwVersion}) || !ack_.Pause(Timings.afterHeader) ||
        !Send(FwMsg::HDR_CLS, FwMsg::REVISION_OBJ, {job.fwRevision}) || !ack_.Pause(Timings.afterHeader) ||
        !Send(FwMsg::HDR_CLS, FwMsg::NAME_OBJ, name) || !ack_.Pause(Timings.afterName))
        return -1;

    if (ErasePage(eraseBoth) != 0) {
        LogAt(LOG_WARNING, "UpdateFirmwaree: Error on erasing page");
        return -1;
    }
    for (int page = 0, at = 0; at < int(words.size()); ++page, at += FW_PAGE_WORDS) {
        const int count = std::min<int>(FW_PAGE_WORDS, int(words.size()) - at);
        if (WritePage(page, words.data() + at, count) != 0) {
            LogAt(LOG_WARNING, "UpdateFirmwaree: Error on programming page");
            return -1;
        }
    }
    ArmAck(FwMsg::HDR_CLS, FwMsg::COMMIT_OBJ);
    if (!Send(FwMsg::HDR_CLS, FwMsg::COMMIT_OBJ, {0}, true)) {
        WaitAck(0);
        return -1;
    }
    if (WaitAck(Timings.finishAck) != 1) {
        LogAt(LOG_WARNING, "TIMEOUT ERROR ON UPDATE");
        return -1;
    }
    LogAt(LOG_INFO, "ZyrCom:: Update OK");
    return 0;
}

int FlashSession::ErasePage(bool eraseBoth)
{
    ArmAck(FwMsg::HDR_CLS, FwMsg::ERASE_OBJ);
    const int value = eraseBoth ? int(SecretSettings::Current()->EraseGuardValue()) : 0;
    if (!Send(FwMsg::HDR_CLS, FwMsg::ERASE_OBJ, {value}, true)) {
        WaitAck(0);
        return -1;
    }
    LogAt(LOG_INFO, "Starting Erasing Flash");
    if (WaitAck(eraseBoth ? Timings.eraseBoth : Timings.eraseOne) == 1) {
        LogAt(LOG_INFO, "ZyrCom::ErasePage: OK");
        return 0;
    }
    LogAt(LOG_WARNING, "ZyrCom::ErasePage: Error on erasing");
    return -1;
}

int FlashSession::WritePage(int page, const int* words, int count)
{
    static const auto first = std::chrono::steady_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - first).count();
    LogAt(LOG_DEBUG, std::to_string(ms) + " KavroConfig::WritePage: page= " + Str(page) + " count=" + Str(count * 4));
    int cls = 0, obj = 0;
    FwPageAddress(page, cls, obj);
    ArmAck(cls, obj);
    if (!Send(cls, obj, std::vector<int>(words, words + count), true)) {
        WaitAck(0);
        return -1;
    }
    return WaitAck(Timings.pageAck) == 1 ? 0 : -1;
}
