#pragma once
// The speaker manager of one device and the "Speaker Changed" window of the
// main window, which owns this part. GUI thread, except that the two openings
// may be called from a worker: they then run on the GUI thread and the worker
// waits for them.
//
// The manager keeps only the id of the device it shows: every action looks
// the handler up again, and the window closes when the device leaves the
// system.

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class CDeviceHandler;
class DeviceSpeakerChangedC;
class Orvilla3;
class QColor;
class QComboBox;
class QDialog;
class SpeakerManagerC;

// How the two windows and the manager's boxes run: modally with Qt's boxes
// in the program; tests drive them instead.
class SpeakerPrompts {
public:
    virtual ~SpeakerPrompts() = default;
    virtual void RunSpeakerWindow(QDialog& dialog) = 0;
    // A box with "Ok".
    virtual void SpeakerMessage(const std::string& title, const std::string& text) = 0;
    // A question with "Ok" and "Cancel"; true for "Ok".
    virtual bool SpeakerAskOk(const std::string& title, const std::string& text) = 0;
};

class MainSpeakers : public QObject {
public:
    explicit MainSpeakers(Orvilla3& main);
    ~MainSpeakers() override;
    MainSpeakers(const MainSpeakers&) = delete;
    MainSpeakers& operator=(const MainSpeakers&) = delete;

    // The prompts in force: those set (not owned), else Qt's.
    void SetPrompts(SpeakerPrompts* p) { prompts = p; }
    SpeakerPrompts& Prompts();

    // Opens the speaker manager for the device with a channel preselected
    // (-1: none) and returns when it was closed; a device id without a device
    // is logged.
    void SpeakerManagerFill(int devId, int channel);
    void OpenSpeakerManager(int devId);
    // The "Speaker Changed" window listing the devices (nothing for none).
    void ShowDeviceSpeakerChanged(const std::vector<int>& devIds);
    // A device leaving the system closes the manager shown for it.
    void DeviceLeft(int devId);

    // The row buttons and the "Set Speaker" choice of channel row `row`.
    void SetSpeakerDlg(int row);
    void StoreSpeakerDlg(int row);
    void StoreSpeakerCB(int channel);
    void SpeakerSelectedCB(int row);
    void ImportChannelSpeaker(int row);
    // Rows whose "Act.Spk" selects speaker entry k turn dark red.
    void MarkSpeakerChanged(int k);
    void CheckOutputSpeaker();
    void UpdateActualSpeakers();
    // Fills one drop list with the speaker entries of the shown device (key
    // k, text "N: name"); the form without a list fills both lists of every row.
    void FillSpeakerDropList(QComboBox& list);
    void FillSpeakerDropList();
    void FillSpeakerGrid();
    void ShowSpeakerManagerHelp();
    void CloseSpeakerHelpCB();
    void CloseSpeakerManagerCB();
    void CloseSpeakerChangedCB();

    // The window, built on first use and kept for the main window's life.
    SpeakerManagerC& GetSpeakerManager();
    // The device of the last opening (-1 before any).
    int GetSpeakerManagerDevice() const { return speakerDevId; }
    bool IsSpeakerManagerOpen() const { return speakerGridFilled; }
    // The longest name a speaker slot holds, in bytes.
    static constexpr int SPEAKER_NAME_MAX = 16;

private:
    void SpeakerManagerDlg();
    // The handler of the shown device, or null (then the window is closed).
    CDeviceHandler* SpeakerDevice();
    // Queued, so that it never runs inside a row control's own handler.
    void CloseSpeakerManagerLater();
    void PaintSpeakerRow(int row, const QColor& colour);
    int SpeakerSetSelection(int row) const;

    Orvilla3& main;
    SpeakerPrompts* prompts = nullptr;
    std::unique_ptr<SpeakerPrompts> qtPrompts;
    // A child of the main window, built by GetSpeakerManager.
    SpeakerManagerC* speakerManager = nullptr;
    DeviceSpeakerChangedC* speakerChangedDlg = nullptr;
    int speakerDevId = -1;
    int speakerChannelCount = 0;
    // The devices the speaker-changed window lists.
    std::vector<int> speakerChangedIds;
    // Set while the per-row controls of the two grids exist.
    bool speakerGridFilled = false;
    bool speakerChangedFilled = false;
    // The entries of the shown device as the window was filled: slot numbers
    // and names; the preset count.
    std::vector<int> speakerSlots;
    std::vector<std::string> speakerNames;
    int speakerPresetCount = 0;
};
