// Tools > "Library Mixer" as a user reaches it: the type selectors of the
// access level, the empty mixer every opening starts from (also after the
// window's own close box), and the auxiliary side filled from a real device's
// preset and speaker libraries as the emulated device holds them, with the
// device's active preset and speaker back in place afterwards.

#include "MenuDriving.h"
#include "ProgramFixture.h"
#include "app/MainInstalled.h"

#include "InstalledTemplates.h"
#include "library/LibraryMixer.h"
#include "library/ui/LibraryMixerDlg.h"
#include "model/ObjectKey.h"
#include "model/SlotDescriptor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>

namespace program {
namespace librarymixerdevices {

// The loopback network of these tests' devices.
const std::string kSpeakerDevice = "127.1.82.2"; // four-input module keeping speakers
const std::string kOtherDevice = "127.1.82.3";   // two-input module
constexpr int kSpeakerType = 120;
constexpr int kOtherType = 112;
const std::string kTypeMessage =
    "Preset Library Type does not match Main Lib type. Import or select same type for the Main Library";

int FirstInt(const std::optional<dspemu::ObjectValue>& v)
{
    if (!v || v->bytes.size() < 4)
        return INT_MIN;
    return static_cast<int>(static_cast<uint32_t>(v->bytes[0]) | static_cast<uint32_t>(v->bytes[1]) << 8 |
                            static_cast<uint32_t>(v->bytes[2]) << 16 | static_cast<uint32_t>(v->bytes[3]) << 24);
}

int Live(dspemu::EmuDevice& d, int cls, int obj)
{
    const std::vector<int> v = d.Objects().GetInts(cls, obj);
    return v.empty() ? INT_MIN : v.front();
}

std::vector<std::string> Texts(const QComboBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.count(); ++i)
        out.push_back(box.itemText(i).toStdString());
    return out;
}

std::vector<std::string> Column(const QTableWidget& table, int column)
{
    std::vector<std::string> out;
    for (int r = 0; r < table.rowCount(); ++r)
        out.push_back(table.item(r, column) ? table.item(r, column)->text().toStdString() : std::string());
    return out;
}

// The user picks the entry with that text.
bool Pick(QComboBox& box, const std::string& text)
{
    const int k = box.findText(QString::fromStdString(text));
    if (k < 0) {
        ADD_FAILURE() << "no entry " << text << " in " << box.objectName().toStdString() << ": "
                      << ::testing::PrintToString(Texts(box));
        return false;
    }
    box.setCurrentIndex(k);
    Q_EMIT box.activated(k);
    return true;
}

// The int value an entry of a library holds for an object.
int EntryValue(const ObjectList& entry, int cls, int obj)
{
    const auto* o = entry.FindT<int>(ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj)));
    return o && !o->data.empty() ? o->data.front() : INT_MIN;
}

class LibraryMixerDevicesTest : public ProgramTest {
protected:
    // Runs the mixer from the Tools menu; `drive` works in its window.
    bool WithMixer(Orvilla3& w, const std::function<void(LibraryMixerDlg&)>& drive)
    {
        return WithModal(
            w, [&w] { ChooseMenuEntry(w, "Tools", "Library Mixer"); },
            [&](QDialog& d) {
                auto* mixer = qobject_cast<LibraryMixerDlg*>(&d);
                ASSERT_NE(mixer, nullptr) << d.metaObject()->className();
                drive(*mixer);
            });
    }
};

TEST_F(LibraryMixerDevicesTest, UserLevelListsEveryTypeForPresetsNoneForSpeakersAndEachOpeningStartsEmpty)
{
    const int result = RunProgram([&](Orvilla3& w) {
        std::vector<std::string> expected;
        int firstType = -1;
        const PRODUCTNAMES& products = w.Installed().GetProductNames();
        for (int i = 0; i < products.GetCount(); ++i)
            if (products[i].ProductName != "Unknown" && products[i].ProductName != "TestGUI") {
                if (expected.empty())
                    firstType = products[i].Type;
                expected.push_back(products[i].ProductName);
            }
        ASSERT_FALSE(expected.empty());

        for (int opening = 0; opening < 2; ++opening) {
            const bool opened = WithMixer(w, [&](LibraryMixerDlg& m) {
                EXPECT_EQ(Texts(*m.presetLeft->selectPresetLibType), expected) << opening;
                EXPECT_EQ(m.presetLeft->selectPresetLibType->currentIndex(), 0) << opening;
                EXPECT_EQ(m.speakerLeft->selectSpeakerLibType->count(), 0) << opening;
                // Empty libraries of the first type on both preset sides.
                const int slotCount = w.Mixer().GetLibraryMixer()->GetPresetLibrarySize(firstType);
                ASSERT_GT(slotCount, 0);
                for (bool main : {true, false}) {
                    EXPECT_EQ(Column(*m.Array(false, main), 1), std::vector<std::string>(slotCount)) << opening;
                    EXPECT_EQ(m.Array(true, main)->rowCount(), 0) << opening;
                }
                EXPECT_EQ(m.presetLeft->Info_Lib_Type->text().toStdString(), expected.front());
                // No device in the system.
                for (QComboBox* devices :
                     {m.presetDevice->SelectPresetDeviceRight, m.speakerDevice->SelectSpeakerDeviceRight}) {
                    EXPECT_EQ(Texts(*devices), std::vector<std::string>{"No Real Device Available"}) << opening;
                    EXPECT_FALSE(devices->isEnabled()) << opening;
                }
                // Closed with the window's own close box.
                m.QDialog::close();
            });
            ASSERT_TRUE(opened) << opening;
            EXPECT_EQ(w.Mixer().GetLibraryMixer()->mainPresetType.id, -1) << "the closing did not reset the mixer";
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(LibraryMixerDevicesTest, ManufacturerLevelListsTheSpeakerTypesInProductTableOrder)
{
    login->mode = 1;
    login->password = "sample-7";
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Orvilla3::IsManufacturerMode());
        std::vector<std::string> speakers;
        const PRODUCTNAMES& products = w.Installed().GetProductNames();
        for (int i = 0; i < products.GetCount(); ++i)
            if (LibraryMixer::IsMixerSpeakerType(products[i].Type) && products[i].ProductName != "TestGUI")
                speakers.push_back(products[i].ProductName);
        ASSERT_FALSE(speakers.empty());
        ASSERT_TRUE(WithMixer(w, [&](LibraryMixerDlg& m) {
            EXPECT_EQ(Texts(*m.speakerLeft->selectSpeakerLibType), speakers);
            EXPECT_EQ(m.speakerLeft->selectSpeakerLibType->currentIndex(), 0);
            EXPECT_EQ(m.speakerLeft->Info_Lib_Type->text().toStdString(), speakers.front());
            EXPECT_GT(m.Array(true, true)->rowCount(), 0);
        }));
    });
    EXPECT_EQ(result, 0);
}

// The emulated device's libraries: every preset slot holds its own value of
// one preset object and a name, every speaker slot its own value of a speaker
// object of output 0 and a name; preset 2 and speaker slot `firstSpeaker + 1`
// run when the program connects.
class MixerDeviceReadTest : public LibraryMixerDevicesTest {
protected:
    void SetUpLibraries(dspemu::EmuDevice& dev)
    {
        const ObjectList* templ = TemplateLists().Find(kSpeakerType);
        ASSERT_NE(templ, nullptr);
        ASSERT_NE(dev.Library(), nullptr);
        presetCount = Live(dev, 5, 4);
        speakerCount = Live(dev, 5, 5);
        ASSERT_GT(presetCount, 2);
        ASSERT_GT(speakerCount, 1);
        for (const dspemu::ObjectRef& r : dev.Library()->Layout().preset) {
            const auto* o =
                templ->FindT<int>(ObjectKey::Make(static_cast<uint16_t>(r.cls), static_cast<uint16_t>(r.obj)));
            if (o && o->dtype() == DT_PLAIN && o->GetCount() == 1 && o->max() - o->min() > presetCount + 2 &&
                !(r.cls >= 50 && r.cls <= 53 && r.obj >= 30)) {
                probe = r;
                probeMin = o->min();
                break;
            }
        }
        ASSERT_NE(probe.cls, 0) << "the device keeps no suitable preset object";
        for (int s = 1; s <= presetCount; ++s) {
            ASSERT_TRUE(dev.Objects().SetInts(probe.cls, probe.obj, {PresetValue(s)}));
            ASSERT_TRUE(dev.Objects().SetText(9, s + 9, "Preset-" + std::to_string(s)));
            ASSERT_TRUE(dev.Library()->StorePreset(s));
        }
        ASSERT_TRUE(dev.Library()->LoadPreset(2));
        ASSERT_TRUE(dev.Objects().SetInts(5, 10, {2}));
        firstSpeaker = presetCount + 1;
        for (int k = 0; k < speakerCount; ++k) {
            ASSERT_TRUE(dev.Objects().SetInts(80, 12, {SpeakerValue(k)}));
            ASSERT_TRUE(dev.Objects().SetText(9, firstSpeaker + k + 9, "Spk-" + std::to_string(k)));
            ASSERT_TRUE(dev.Library()->StoreSpeaker(firstSpeaker + k));
        }
        ASSERT_TRUE(dev.Library()->LoadSpeaker(firstSpeaker + 1, 0));
        ASSERT_TRUE(dev.Objects().SetInts(5, 14, {firstSpeaker + 1}));
        // The device reports the speaker its output 1 runs beside the assignment.
        ASSERT_TRUE(dev.Objects().SetInts(5, 100, {firstSpeaker + 1}));
    }
    int PresetValue(int slot) const { return probeMin + slot + 1; }
    static int SpeakerValue(int k) { return -5 * (k + 1); }

    dspemu::ObjectRef probe;
    int probeMin = 0;
    int presetCount = 0;
    int speakerCount = 0;
    int firstSpeaker = 0;
};

TEST_F(MixerDeviceReadTest, ChoosingARealDeviceReadsItsLibrariesIntoTheAuxiliarySide)
{
    login->mode = 1; // the speaker types are listed at the manufacturer level
    login->password = "sample-7";
    ASSERT_TRUE(StartDevices({{kSpeakerDevice, kSpeakerType}, {kOtherDevice, kOtherType}}));
    dspemu::EmuDevice& dev = *devices[0];
    ASSERT_NO_FATAL_FAILURE(SetUpLibraries(dev));

    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* speakerDevice = DeviceAt(w, kSpeakerDevice);
        const CDeviceHandler* otherDevice = DeviceAt(w, kOtherDevice);
        ASSERT_NE(speakerDevice, nullptr);
        ASSERT_NE(otherDevice, nullptr);
        const DeviceInfo info = speakerDevice->GetInfo();
        const std::string otherName = otherDevice->GetInfo().UserName;
        ASSERT_NE(info.UserName, otherName);

        ASSERT_TRUE(WithMixer(w, [&](LibraryMixerDlg& m) {
            const LibraryMixer& mixer = *w.Mixer().GetLibraryMixer();
            ASSERT_TRUE(Pick(*m.presetLeft->selectPresetLibType, info.DevName));
            QComboBox& presetDevices = *m.presetDevice->SelectPresetDeviceRight;
            // Listed in the order the devices joined, which two devices
            // connecting at once do not fix.
            std::vector<std::string> listed = Texts(presetDevices);
            std::vector<std::string> expected{info.UserName, otherName};
            std::sort(listed.begin(), listed.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(listed, expected);
            EXPECT_TRUE(presetDevices.isEnabled());

            // A device of another type: the message, and the auxiliary side empty.
            {
                BoxAnswer box;
                ASSERT_TRUE(Pick(presetDevices, otherName));
                EXPECT_TRUE(WaitUntil([&] { return box.answered; }));
                EXPECT_EQ(box.text, kTypeMessage);
            }
            EXPECT_EQ(Column(*m.Array(false, false), 1), std::vector<std::string>(presetCount + 1));
            EXPECT_TRUE(m.presetDevice->Info_Dev_Name->text().isEmpty());

            // The device of the main type: its presets as the device holds them.
            ASSERT_TRUE(Pick(presetDevices, info.UserName));
            const DeviceObjectMap& presets = mixer.secondPresetLibrary;
            ASSERT_EQ(presets.GetCount(), presetCount + 1);
            std::vector<std::string> names{"Dev_Set"};
            for (int s = 1; s <= presetCount; ++s) {
                names.push_back("Preset-" + std::to_string(s));
                EXPECT_EQ(SlotDescriptor::Read(presets[s].comment).SlotOrNone(), s);
                EXPECT_EQ(EntryValue(presets[s], probe.cls, probe.obj),
                          FirstInt(dev.Library()->SlotValue(s, probe.cls, probe.obj)))
                    << "slot " << s;
                EXPECT_EQ(EntryValue(presets[s], probe.cls, probe.obj), PresetValue(s)) << "slot " << s;
            }
            EXPECT_EQ(Column(*m.Array(false, false), 1), names);
            EXPECT_EQ(m.presetRight->Info_Lib_Name->text().toStdString(), info.LibName);
            EXPECT_EQ(m.presetRight->Info_Lib_Version->text().toStdString(), std::to_string(info.LibNumber));
            EXPECT_EQ(m.presetDevice->Info_Dev_Type->text().toStdString(), info.DevName);
            EXPECT_EQ(m.presetDevice->Info_Dev_Name->text().toStdString(), info.UserName);
            EXPECT_EQ(m.presetDevice->Info_Dev_IP->text().toStdString(), kSpeakerDevice);
            // The main side is untouched, and the device runs its preset as before.
            EXPECT_EQ(Column(*m.Array(false, true), 1), std::vector<std::string>(presetCount + 1));
            EXPECT_TRUE(WaitUntil([&] { return Live(dev, 5, 10) == 2; })) << Live(dev, 5, 10);
            EXPECT_EQ(Live(dev, probe.cls, probe.obj), PresetValue(2));

            // The speaker tab lists only the device that keeps speakers.
            ASSERT_TRUE(Pick(*m.speakerLeft->selectSpeakerLibType, info.DevName));
            QComboBox& speakerDevices = *m.speakerDevice->SelectSpeakerDeviceRight;
            EXPECT_EQ(Texts(speakerDevices), std::vector<std::string>{info.UserName});
            ASSERT_TRUE(Pick(speakerDevices, info.UserName));
            const DeviceObjectMap& speakers = mixer.secondSpeakerLibrary;
            ASSERT_EQ(speakers.GetCount(), speakerCount);
            std::vector<std::string> speakerNames;
            for (int k = 0; k < speakerCount; ++k) {
                speakerNames.push_back("Spk-" + std::to_string(k));
                EXPECT_EQ(EntryValue(speakers[k], 80, 12), SpeakerValue(k)) << "speaker " << k;
            }
            EXPECT_EQ(Column(*m.Array(true, false), 1), speakerNames);
            EXPECT_EQ(Column(*m.Array(true, false), 0).front(), std::to_string(firstSpeaker));
            EXPECT_EQ(m.speakerRight->Info_Lib_Name->text().toStdString(), info.TypeName);
            EXPECT_EQ(m.speakerDevice->Info_Dev_IP->text().toStdString(), kSpeakerDevice);
            EXPECT_TRUE(WaitUntil([&] { return Live(dev, 5, 14) == firstSpeaker + 1; })) << Live(dev, 5, 14);
            EXPECT_EQ(Live(dev, 80, 12), SpeakerValue(1));
            m.close->click();
        }));
        EXPECT_EQ(w.Mixer().GetLibraryMixer()->secondPresetLibrary.GetCount(), 0);
    });
    EXPECT_EQ(result, 0);
}

} // namespace librarymixerdevices
} // namespace program
