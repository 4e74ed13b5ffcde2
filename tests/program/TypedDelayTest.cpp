// A delay typed into a page in milliseconds reaches the device as the nearest
// whole number of samples and reads back as typed, on every family, under the
// C locale and under a decimal-comma one.
#include "CommaLocale.h"
#include "ScreenHelpers.h"

#include <QLineEdit>

#include <memory>

namespace program {
namespace typeddelay {

class TypedDelayTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TypedDelayTest, ATypedDelayReachesTheDeviceAsTheNearestSampleAndReadsBackAsTyped)
{
    std::unique_ptr<CommaLocale> comma;
    if (GetParam()) {
        comma = std::make_unique<CommaLocale>();
        ASSERT_TRUE(comma->Active()) << CommaLocale::Missing;
    }
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.78."), 0));
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        struct Entry {
            const char* typed;
            int samples; // at the devices' 96 kHz
            const char* shown;
        };
        const Entry entries[] = {{"9", 864, "9.00"}, {"2.25", 216, "2.25"}, {"1.01", 97, "1.01"}};
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Address());
            const int id = DeviceIdAt(w, d->Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CBase* delay = Control(PageScreen(w, id), "Out 1 delay");
            ASSERT_NE(delay, nullptr);
            QLineEdit* field = qobject_cast<QLineEdit*>(delay->GetCtrl());
            if (!field)
                field = delay->GetCtrl()->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            for (const Entry& e : entries) {
                // The comma form where the locale writes one.
                QString typed = e.typed;
                if (comma)
                    typed.replace('.', ',');
                TypeInto(delay, typed);
                EXPECT_TRUE(WaitUntil([&] {
                    return d->Objects().GetInts(24, 14) == std::vector<std::int32_t>{e.samples};
                })) << e.typed
                    << " ms: the device holds " << d->Objects().GetInts(24, 14).front() << " samples";
                EXPECT_TRUE(WaitUntil([&] { return field->text().startsWith(e.shown); }))
                    << e.typed << " ms: the page shows " << field->text().toStdString();
            }
        }
        closer.Start();
    });
}

INSTANTIATE_TEST_SUITE_P(Locales, TypedDelayTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "DecimalComma" : "C"; });

} // namespace typeddelay
} // namespace program
