#pragma once
// The product manager's window, "Productmanager - creating new types": one
// grid row per entry of the working copy, the buttons "Add", "Duplicate",
// "Save/Close" and "Exit". It shows and reads rows only; the main window
// decides what the buttons do (Orvilla3ProductManager.cpp).
//
// Any edit of a row (name, module, screens, flags) sets the pending-changes
// flag, so "Exit" can ask before dropping it.

#include "app/core/ProductManagerRules.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

class ProductManagerC : public QDialog {
    Q_OBJECT
public:
    explicit ProductManagerC(QWidget* parent = nullptr);

    enum Column {
        COL_NUMBER,
        COL_TYPEINDEX,
        COL_NAME,
        COL_MODULE,
        COL_USERGUI,
        COL_USERMON,
        COL_MANGUI,
        COL_MANMON,
        COL_DEBGUI,
        COL_DEBMON,
        COL_ENABLE,
        COL_SUPERUSER,
        COL_SETTINGS,
        COLUMNS
    };

    QTableWidget* grid;
    QPushButton* add;
    QPushButton* duplicate;
    QPushButton* close;
    QPushButton* exit;

    // Removes every row and takes the lists the next rows choose from.
    void Reset(const ProductChoiceLists& lists);
    // Appends a row showing row; its index.
    int AppendRow(const ProductGridRow& row);
    int RowCount() const;
    ProductGridRow ReadRow(int i) const;
    std::vector<ProductGridRow> ReadRows() const;
    // The selected row, -1 when none.
    int SelectedRow() const;
    QComboBox* Choice(int row, int column) const;
    QPushButton* SettingsButton(int row) const;

    bool ChangesPending() const { return changesPending_; }
    void SetChangesPending(bool on) { changesPending_ = on; }

signals:
    void addClicked();
    void duplicateClicked();
    void storeClicked();
    void exitClicked();
    // The settings button of that row was pressed (the row is selected first).
    void settingsClicked(int row);

protected:
    // Escape and the window manager's close go through "Exit".
    void reject() override;

private:
    QComboBox* MakeChoice(const std::vector<std::string>& items, const std::string& current, int column);
    void Edited();

    ProductChoiceLists lists_;
    bool changesPending_ = false;
    bool filling_ = false;
};
