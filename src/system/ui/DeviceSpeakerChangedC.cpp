#include "system/ui/DeviceSpeakerChangedC.h"

#include "foundation/ui/HeadingWidths.h"
#include "system/DeviceSystem.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

DeviceSpeakerChangedC::DeviceSpeakerChangedC(DeviceSystem& system, const std::vector<int>& devIds, QWidget* parent)
    : QDialog(parent), system_(system), grid_(new QTableWidget), close_(new QPushButton("Close"))
{
    setWindowTitle("Speaker Changed");
    // The window is left through "Close" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(536, 404);

    auto* heading = new QLabel("Speaker Changed on Device:");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* text =
        new QLabel("Speaker parameters are Changed on one or more Devices. \nClick \"Open\" to check Spk "
                   "Manager for Device and store changes.\nClick \"Close\" to continue and discard changes.\n");
    // Plain text: the device names in the grid come from the devices.
    text->setTextFormat(Qt::PlainText);
    auto* textFrame = new QFrame;
    textFrame->setFrameShape(QFrame::StyledPanel);
    auto* textLayout = new QVBoxLayout(textFrame);
    textLayout->addWidget(heading);
    textLayout->addWidget(text);

    grid_->setObjectName("DeviceGrid");
    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({"#", "Device", "Name", "IP", "Spk Manager"});
    const int widths[] = {45, 105, 100, 130, 100};
    for (int c = 0; c < 5; ++c)
        grid_->setColumnWidth(c, widths[c]);
    FitSectionsToHeadings(*grid_->horizontalHeader());
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);

    for (int id : devIds) {
        DeviceInfo info;
        if (system_.GetDeviceInfo(id, info) != 0)
            continue;
        const int row = static_cast<int>(rows_.size());
        rows_.push_back(id);
        grid_->insertRow(row);
        grid_->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
        grid_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(info.DevName)));
        grid_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(info.UserName)));
        grid_->setItem(row, 3, new QTableWidgetItem(QString::fromStdString(info.Con.FormatIP())));
        auto* open = new QPushButton("Open");
        connect(open, &QPushButton::clicked, this, [this, id] { system_.SpeakerManagerFill(id, -1); });
        grid_->setCellWidget(row, 4, open);
    }
    auto* gridFrame = new QFrame;
    gridFrame->setFrameShape(QFrame::StyledPanel);
    auto* gridLayout = new QVBoxLayout(gridFrame);
    gridLayout->addWidget(grid_);

    close_->setObjectName("close");
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textFrame);
    layout->addWidget(gridFrame, 1);
    layout->addLayout(buttons);
}

void DeviceSpeakerChangedC::Run(DeviceSystem& system, const std::vector<int>& devIds, QWidget* parent)
{
    DeviceSpeakerChangedC dialog(system, devIds, parent);
    dialog.exec();
}
