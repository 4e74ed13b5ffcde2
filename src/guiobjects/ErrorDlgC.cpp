#include "guiobjects/ErrorDlgC.h"

#include "foundation/ui/HeadingWidths.h"
#include "guiobjects/CBase.h"
#include "guiobjects/ErrorList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

ErrorDlgC::ErrorDlgC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Show errors");
    resize(400, 200);
    ErrorArrayCtrl = new QTableWidget(0, 2, this);
    ErrorArrayCtrl->setObjectName("ErrorArrayCtrl");
    ErrorArrayCtrl->setHorizontalHeaderLabels({"Errid", "Message"});
    ErrorArrayCtrl->horizontalHeader()->setStretchLastSection(true);
    ErrorArrayCtrl->verticalHeader()->hide();
    ErrorArrayCtrl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ErrorArrayCtrl->setSelectionBehavior(QAbstractItemView::SelectRows);
    ErrorArrayCtrl->setWordWrap(false);
    // The Errid texts are the long ones; the messages are a few words.
    ErrorArrayCtrl->setColumnWidth(0, 210);
    FitSectionsToHeadings(*ErrorArrayCtrl->horizontalHeader());
    Clear = new QPushButton("Clear", this);
    Close = new QPushButton("Close", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Clear);
    buttons->addWidget(Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ErrorArrayCtrl, 1);
    layout->addLayout(buttons);
    connect(Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Clear, &QPushButton::clicked, this, [this] { ClearListed(); });
}

void ErrorDlgC::Fill(const CBase& object)
{
    dispatcher_ = object.GetDispatcher();
    listed_.clear();
    const auto rows = CollectErrorRows(object);
    ErrorArrayCtrl->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const int row = static_cast<int>(i);
        ErrorArrayCtrl->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(r.errid)));
        ErrorArrayCtrl->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(r.message)));
        // An object subscribed twice to one parameter lists its entries twice; they go once.
        auto same = std::find_if(listed_.begin(), listed_.end(),
                                 [&](const Listed& l) { return l.devId == r.devId && l.key == r.key; });
        if (same == listed_.end())
            listed_.push_back({r.devId, r.key, 1, r.subscription});
        else if (same->subscription == r.subscription)
            ++same->count;
    }
}

void ErrorDlgC::ClearListed()
{
    // Only what the window shows goes: an entry that arrived while it was open stays.
    if (dispatcher_)
        for (const auto& l : listed_)
            RemoveErrorEntries(*dispatcher_, l.devId, l.key, l.count);
    listed_.clear();
    ErrorArrayCtrl->setRowCount(0);
}
