#include "foundation/ui/CryptDlgC.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

CryptDlgC::CryptDlgC(QWidget* parent) : QDialog(parent)
{
    heading = new QLabel(QStringLiteral("En-/ Decrypt Files"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    note = new QLabel(QStringLiteral("Encrypt files for user mode or decrypt files to edit."), this);
    note->setWordWrap(true);

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    oemLabel = new QLabel(QStringLiteral("OEM"), settings);
    zyrLabel = new QLabel(QStringLiteral("ZYR"), settings);
    encrypt = new QPushButton(QStringLiteral("Encrypt File(s)"), settings);
    decrypt = new QPushButton(QStringLiteral("Decrypt File(s)"), settings);
    zyrencrypt = new QPushButton(QStringLiteral("Encrypt File(s)"), settings);
    zyrdecrypt = new QPushButton(QStringLiteral("Decrypt File(s)"), settings);
    keepfname = new QCheckBox(QStringLiteral("Keep Filename"), settings);
    auto* grid = new QGridLayout(settings);
    grid->addWidget(oemLabel, 0, 0);
    grid->addWidget(encrypt, 0, 1);
    grid->addWidget(decrypt, 0, 2);
    grid->addWidget(zyrLabel, 1, 0);
    grid->addWidget(zyrencrypt, 1, 1);
    grid->addWidget(zyrdecrypt, 1, 2);
    grid->addWidget(keepfname, 2, 1, 1, 2);

    auto* progress = new QGroupBox(QStringLiteral("Progress"), this);
    info = new QPlainTextEdit(progress);
    info->setReadOnly(true);
    auto* pl = new QVBoxLayout(progress);
    pl->addWidget(info);

    clear = new QPushButton(QStringLiteral("Clear"), this);
    exit = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(exit);

    auto* top = new QVBoxLayout(this);
    top->addWidget(heading);
    top->addWidget(note);
    top->addWidget(settings);
    top->addWidget(progress, 1);
    top->addLayout(buttons);
}
