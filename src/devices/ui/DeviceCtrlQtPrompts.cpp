#include "devices/ui/DeviceCtrlQtPrompts.h"

#include "foundation/Translate.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>

void DeviceCtrlQtPrompts::Message(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, QString(), QString::fromStdString(Tr(text)), QMessageBox::Ok, parent_);
    // Texts may carry names from devices: never rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int DeviceCtrlQtPrompts::RunDialog(QDialog& dialog)
{
    return dialog.exec();
}

void DeviceCtrlQtPrompts::RunMenu(QMenu& menu, const QPoint& at)
{
    menu.exec(at);
}
