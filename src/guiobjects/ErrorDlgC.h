#pragma once
// The error list of one GUI object ("Show errors"): one row per error entry
// that the dispatcher keeps for the object's subscriptions.

#include <QDialog>

#include <cstdint>
#include <vector>

class CBase;
class CDispatchBase;
class QPushButton;
class QTableWidget;

class ErrorDlgC : public QDialog {
    Q_OBJECT
public:
    explicit ErrorDlgC(QWidget* parent = nullptr);

    // Lists the errors of the object's subscriptions, in order.
    void Fill(const CBase& object);

    QTableWidget* ErrorArrayCtrl;
    QPushButton* Clear;
    QPushButton* Close;

private:
    // Removes the listed entries from the dispatcher and empties the list.
    void ClearListed();

    struct Listed {
        uint32_t devId;
        uint32_t key;
        size_t count;
        size_t subscription;
    };
    CDispatchBase* dispatcher_ = nullptr;
    std::vector<Listed> listed_;
};
