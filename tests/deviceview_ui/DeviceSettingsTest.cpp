#include "deviceview/ui/DeviceSettingsC.h"

#include "HeadingChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct DeviceSettingsDialog : ::testing::Test {
    DeviceSettings settings;
    int runs = 0;

    // Runs the dialog with `user` playing the user, ending with `result`.
    int Run(CustomDeviceData& record, int result, const std::function<void(DeviceSettingsC&)>& user = {})
    {
        settings.SetRunner([&](DeviceSettingsC& d) {
            ++runs;
            if (user)
                user(d);
            return result;
        });
        return settings.ShowDeviceSettings(&record);
    }

    static QString Property(DeviceSettingsC& d, int row) { return d.grid->item(row, 0)->text(); }
};

CustomDeviceData AmpRecord()
{
    CustomDeviceData r;
    r.TypeName = "Vorn24";
    r.ControlType = "T_Amp";
    r.ImageName = "Grafik/defimage.png";
    r.SpeakerTyp = "Top";
    r.Category = "LineArray";
    r.Series = "SerieA";
    r.ManufacturerName = "Brand";
    r.LogicDimension = {0.482, 0.04445};
    r.Dimension3D = {0.5, 0.6, 0.7};
    r.Language = 12345;
    r.DeviceTypeId = 301;
    return r;
}

} // namespace

TEST_F(DeviceSettingsDialog, ANullRecordOnlyBuildsTheDialog)
{
    EXPECT_EQ(settings.Dialog(), nullptr);
    EXPECT_EQ(settings.ShowDeviceSettings(nullptr), 0);
    ASSERT_NE(settings.Dialog(), nullptr);
    EXPECT_EQ(settings.Dialog()->windowTitle(), "Device Settings");
    EXPECT_EQ(settings.Dialog()->grid->rowCount(), 0);
    EXPECT_EQ(runs, 0);
}

TEST_F(DeviceSettingsDialog, ShowsEightRowsWithTheRecordsValuesAndEditors)
{
    CustomDeviceData r = AmpRecord();
    Run(r, 2, [](DeviceSettingsC& d) {
        QTableWidget& g = *d.grid;
        EXPECT_EQ(g.columnCount(), 2);
        EXPECT_EQ(g.horizontalHeaderItem(0)->text(), "Property");
        EXPECT_EQ(g.horizontalHeaderItem(1)->text(), "Value");
        EXPECT_TRUE(HeadingsShowWhole(*g.horizontalHeader()));
        ASSERT_EQ(g.rowCount(), 8);
        const char* const properties[] = {"LogicDimension x (meter)",
                                          "LogicDimension y (meter)",
                                          "ControlType",
                                          "Image",
                                          "SpeakerTyp",
                                          "Category ",
                                          "Series ",
                                          "ManufacturerName"};
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(Property(d, row), properties[row]) << row;

        for (int row : {0, 1}) {
            QDoubleSpinBox* n = d.NumberEdit(row);
            ASSERT_NE(n, nullptr);
            EXPECT_DOUBLE_EQ(n->minimum(), 0.01);
            EXPECT_DOUBLE_EQ(n->maximum(), 10.0);
        }
        EXPECT_NEAR(d.NumberEdit(0)->value(), 0.482, 1e-9);
        EXPECT_NEAR(d.NumberEdit(1)->value(), 0.0445, 1e-9);

        QComboBox* kinds = d.ControlTypeList();
        ASSERT_NE(kinds, nullptr);
        ASSERT_EQ(kinds->count(), 4);
        const char* const texts[] = {"unkown", "T_Selfpowered", "T_Amp", "T_Controller"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(kinds->itemText(i), texts[i]);
            EXPECT_EQ(kinds->itemData(i).toInt(), i);
        }
        EXPECT_EQ(kinds->currentText(), "T_Amp");

        EXPECT_EQ(d.TextEdit(3)->text(), "Grafik/defimage.png");
        EXPECT_NE(d.BrowseButton(), nullptr);
        const char* const values[] = {"Top", "LineArray", "SerieA", "Brand"};
        const char* const hints[] = {"(e.g. Top,Sub)", "(e.g. LineArray,StageMonitors)", "e.g. SerieA SerieB",
                                     "Name of Manufacturer or Brand"};
        for (int row = 4; row < 8; ++row) {
            EXPECT_EQ(d.TextEdit(row)->text(), values[row - 4]);
            EXPECT_EQ(d.TextEdit(row)->placeholderText(), hints[row - 4]);
        }
    });
    EXPECT_EQ(runs, 1);
}

TEST_F(DeviceSettingsDialog, OkWithoutChangesStoresTheSameRecord)
{
    CustomDeviceData r = AmpRecord();
    EXPECT_EQ(Run(r, 1), 1);
    const CustomDeviceData a = AmpRecord();
    EXPECT_EQ(r.ControlType, "T_Amp");
    EXPECT_EQ(r.LogicDimension.cx, a.LogicDimension.cx);
    EXPECT_EQ(r.LogicDimension.cy, a.LogicDimension.cy) << "four shown decimals do not round the stored value";
    EXPECT_EQ(r.ImageName, a.ImageName);
    EXPECT_EQ(r.SpeakerTyp, a.SpeakerTyp);
    EXPECT_EQ(r.ManufacturerName, a.ManufacturerName);
}

TEST_F(DeviceSettingsDialog, EmptyOrUnknownControlTypeIsStoredAsUnkown)
{
    for (const char* kind : {"", "T_Speaker", "t_amp"}) {
        CustomDeviceData r = AmpRecord();
        r.ControlType = kind;
        Run(r, 1, [](DeviceSettingsC& d) { EXPECT_EQ(d.ControlTypeList()->currentIndex(), 0); });
        EXPECT_EQ(r.ControlType, "unkown") << kind;
    }
}

TEST_F(DeviceSettingsDialog, OkStoresTheEditsAndLeavesHiddenFields)
{
    CustomDeviceData r = AmpRecord();
    settings.SetFileChooser([](QWidget*, const QString& current) {
        EXPECT_EQ(current, "Grafik/defimage.png");
        return QString("/opt/pics/amp.png");
    });
    Run(r, 1, [](DeviceSettingsC& d) {
        d.NumberEdit(0)->setValue(2.5);
        d.NumberEdit(1)->setValue(25.0); // beyond the range: the edit holds 10
        d.ControlTypeList()->setCurrentIndex(1);
        QTest::mouseClick(d.BrowseButton(), Qt::LeftButton);
        d.TextEdit(4)->setText("Sub");
        d.TextEdit(5)->setText("StageMonitors");
        d.TextEdit(6)->setText("SerieB");
        d.TextEdit(7)->setText("Other");
    });
    EXPECT_EQ(r.LogicDimension.cx, 2.5);
    EXPECT_EQ(r.LogicDimension.cy, 10.0);
    EXPECT_EQ(r.ControlType, "T_Selfpowered");
    EXPECT_EQ(r.ImageName, "/opt/pics/amp.png");
    EXPECT_EQ(r.SpeakerTyp, "Sub");
    EXPECT_EQ(r.Category, "StageMonitors");
    EXPECT_EQ(r.Series, "SerieB");
    EXPECT_EQ(r.ManufacturerName, "Other");
    // Not shown, so not touched.
    EXPECT_EQ(r.TypeName, "Vorn24");
    EXPECT_EQ(r.Language, 12345);
    EXPECT_EQ(r.DeviceTypeId, 301);
    EXPECT_EQ(r.Dimension3D.z, 0.7);
}

TEST_F(DeviceSettingsDialog, AStoredSizeOutsideTheRangeIsStoredAsTheEditHoldsIt)
{
    CustomDeviceData r = AmpRecord();
    r.LogicDimension.cx = 0;
    Run(r, 1);
    EXPECT_DOUBLE_EQ(r.LogicDimension.cx, 0.01);
}

TEST_F(DeviceSettingsDialog, CancelOrClosingKeepsTheRecord)
{
    for (int result : {2, 0}) {
        CustomDeviceData r = AmpRecord();
        Run(r, result, [](DeviceSettingsC& d) {
            d.NumberEdit(0)->setValue(3);
            d.ControlTypeList()->setCurrentIndex(3);
            d.TextEdit(4)->setText("changed");
        });
        EXPECT_EQ(r.LogicDimension.cx, 0.482) << result;
        EXPECT_EQ(r.ControlType, "T_Amp") << result;
        EXPECT_EQ(r.SpeakerTyp, "Top") << result;
    }
}

TEST_F(DeviceSettingsDialog, TwoCallsShowTheSameDialogWithFreshRows)
{
    CustomDeviceData first = AmpRecord();
    QPointer<QLineEdit> firstEdit;
    DeviceSettingsC* dialog = nullptr;
    Run(first, 2, [&](DeviceSettingsC& d) {
        dialog = &d;
        firstEdit = d.TextEdit(4);
        d.TextEdit(4)->setText("typed but cancelled");
    });
    CustomDeviceData second;
    second.SpeakerTyp = "Sub";
    second.ControlType = "T_Controller";
    Run(second, 2, [&](DeviceSettingsC& d) {
        EXPECT_EQ(&d, dialog);
        EXPECT_EQ(d.grid->rowCount(), 8);
        EXPECT_EQ(d.TextEdit(4)->text(), "Sub");
        EXPECT_EQ(d.TextEdit(3)->text(), "");
        EXPECT_EQ(d.ControlTypeList()->currentText(), "T_Controller");
        EXPECT_NE(d.TextEdit(4), firstEdit.data());
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstEdit.isNull()) << "the first call's editors are gone";
}

TEST_F(DeviceSettingsDialog, TheButtonsEndTheModalDialogWithOneAndTwo)
{
    CustomDeviceData r = AmpRecord();
    struct Case {
        const char* button;
        double typed;
        int result;
        double stored;
    } cases[] = {{"ok", 1.5, 1, 1.5}, {"cancel", 2.5, 2, 1.5}};
    settings.ShowDeviceSettings(nullptr);
    DeviceSettingsC* d = settings.Dialog();
    for (const Case& c : cases) {
        QTimer::singleShot(0, d, [d, c] {
            d->NumberEdit(0)->setValue(c.typed);
            QTest::mouseClick(d->findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        EXPECT_EQ(settings.ShowDeviceSettings(&r), c.result) << c.button;
        EXPECT_EQ(r.LogicDimension.cx, c.stored) << c.button;
    }
}
