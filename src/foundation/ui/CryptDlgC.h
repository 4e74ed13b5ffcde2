#pragma once
// The layout of the file enciphering dialog: its controls, texts and order.
// Behaviour lives in DeEncrypter.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class CryptDlgC : public QDialog {
    Q_OBJECT
public:
    explicit CryptDlgC(QWidget* parent = nullptr);

    QPlainTextEdit* info;    // the dialog's log
    QPushButton* encrypt;    // "Encrypt File(s)", run-time file key
    QPushButton* decrypt;    // "Decrypt File(s)", run-time file key
    QPushButton* zyrencrypt; // "Encrypt File(s)", fixed file key (debug mode)
    QPushButton* zyrdecrypt; // "Decrypt File(s)", fixed file key (debug mode)
    QCheckBox* keepfname;    // "Keep Filename"
    QPushButton* clear;      // "Clear"
    QPushButton* exit;       // "Close"
    QLabel* heading;         // "En-/ Decrypt Files"
    QLabel* oemLabel;        // "OEM"
    QLabel* zyrLabel;        // "ZYR"
    QLabel* note;            // "Encrypt files for user mode or decrypt files to edit."
};
