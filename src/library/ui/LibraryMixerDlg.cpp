#include "library/ui/LibraryMixerDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// A titled box whose text is plain text; the index of the button pressed,
// the last one when the box was closed otherwise.
int TitledBox(QWidget* parent, QMessageBox::Icon icon, const std::string& title, const std::string& text,
              const std::vector<const char*>& buttons)
{
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(QString::fromStdString(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    std::vector<QPushButton*> made;
    for (size_t i = 0; i < buttons.size(); ++i)
        made.push_back(
            box.addButton(QString::fromUtf8(buttons[i]), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return static_cast<int>(i);
    return static_cast<int>(buttons.size()) - 1;
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

LibraryMixerDlg::LibraryMixerDlg(QtLibraryPrompts::StatusFn status, QWidget* parent)
    : LibraryMixerC(parent), presetMixer(new PresetMixerC), speakerMixer(new SpeakerMixerC),
      presetLeft(new LibMixerPresetLeftC), presetRight(new LibMixerPresetRightC),
      presetDevice(new LibMixerPresetDeviceRightC), speakerLeft(new LibMixerSpeakerLeftC),
      speakerRight(new LibMixerSpeakerRightC), speakerDevice(new LibMixerSpeakerDeviceRightC),
      renameWindow(new LibMixerPresetRenameC(this)), helpWindow(new LibMixerHelpC(this)),
      boxes_(this, std::move(status))
{
    setWindowTitle("Library Mixer");
    libMixerTab->addTab(presetMixer, "Preset");
    libMixerTab->addTab(speakerMixer, "Speaker");
    presetMixer->TabPresetLeft->addTab(presetLeft, "Preset Lib");
    presetMixer->TabPresetRight->addTab(presetRight, "Preset Lib");
    presetMixer->TabPresetRight->addTab(presetDevice, "Device Preset");
    speakerMixer->TabSpeakerLeft->addTab(speakerLeft, "Speaker Lib");
    speakerMixer->TabSpeakerRight->addTab(speakerRight, "Speaker Lib");
    speakerMixer->TabSpeakerRight->addTab(speakerDevice, "Device Speaker");
    for (bool main : {true, false}) {
        Array(false, main)->SetColumns("Preset No.", "Preset Name", 4, 12);
        Array(true, main)->SetColumns("Speaker No.", "Speaker Name", 4, 12);
    }
    presetMixer->exportPresetRight->hide();
    speakerMixer->exportSpeakerRight->hide();
    presetDevice->Info_Dev_devid->hide();
    speakerDevice->Info_Dev_devid->hide();

    renameWindow->setWindowTitle("Rename Preset");
    helpWindow->setWindowTitle("Speaker Manager Help");

    connect(close, &QPushButton::clicked, this, [this] { CloseLibraryMixer(); });
    connect(help, &QPushButton::clicked, this, [this] { RunHelp(); });
    connect(helpWindow->closeHelp, &QPushButton::clicked, this, [this] { CloseLibMixerHelp(); });
}

LibraryMixerDlg::~LibraryMixerDlg()
{
    Unbind();
}

MixerArrayCtrl* LibraryMixerDlg::Array(bool speaker, bool main) const
{
    if (speaker)
        return main ? speakerMixer->SpeakerArrayLeft : speakerMixer->SpeakerArrayRight;
    return main ? presetMixer->PresetArrayLeft : presetMixer->PresetArrayRight;
}

LibMixerInfoPaneC* LibraryMixerDlg::InfoPane(bool speaker, bool main) const
{
    if (speaker)
        return main ? static_cast<LibMixerInfoPaneC*>(speakerLeft) : speakerRight;
    return main ? static_cast<LibMixerInfoPaneC*>(presetLeft) : presetRight;
}

void LibraryMixerDlg::Bind(LibraryMixer& mixer)
{
    Unbind();
    mixer_ = &mixer;
    mixer.WhenShow = [this] { Refresh(); };
    for (bool speaker : {false, true})
        for (bool main : {true, false}) {
            BindList(speaker, main);
            BindPane(speaker, main);
        }
    bindings_.push_back(connect(presetLeft->selectPresetLibType, &QComboBox::activated, this, [this](int k) {
        mixer_->selectPresetLibType.selected = k;
        mixer_->NewPresetLibraries();
    }));
    bindings_.push_back(connect(speakerLeft->selectSpeakerLibType, &QComboBox::activated, this, [this](int k) {
        mixer_->selectSpeakerLibType.selected = k;
        mixer_->NewSpeakerLibraries();
    }));
    bindings_.push_back(connect(presetDevice->SelectPresetDeviceRight, &QComboBox::activated, this, [this](int k) {
        mixer_->LibMixerPresetDeviceRight.selected = k;
        mixer_->LibMixerPresetDeviceDropCB();
    }));
    bindings_.push_back(connect(speakerDevice->SelectSpeakerDeviceRight, &QComboBox::activated, this, [this](int k) {
        mixer_->LibMixerSpeakerDeviceRight.selected = k;
        mixer_->LibMixerSpeakerDeviceDropCB();
    }));
    Refresh();
}

void LibraryMixerDlg::Unbind()
{
    for (const QMetaObject::Connection& c : bindings_)
        disconnect(c);
    bindings_.clear();
    if (mixer_)
        mixer_->WhenShow = nullptr;
    mixer_ = nullptr;
}

void LibraryMixerDlg::BindList(bool speaker, bool main)
{
    MixerArrayCtrl* array = Array(speaker, main);
    // The current and the selected rows are the mixer's to read (renaming,
    // clearing and dragging work on them).
    bindings_.push_back(connect(array, &QTableWidget::currentCellChanged, this,
                                [this, speaker, main](int row) { mixer_->List(speaker, main).cursor = row; }));
    bindings_.push_back(connect(array, &QTableWidget::itemSelectionChanged, this, [this, array, speaker, main] {
        std::vector<int> rows;
        for (const QModelIndex& i : array->selectionModel()->selectedRows())
            rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        mixer_->List(speaker, main).selection = std::move(rows);
    }));
    if (!main)
        return;
    bindings_.push_back(connect(array, &QTableWidget::cellDoubleClicked, this, [this, speaker](int row) {
        mixer_->List(speaker, true).cursor = row;
        if (speaker)
            mixer_->RenameSpeakerLibMixer();
        else
            mixer_->RenamePresetLibMixer();
    }));
}

void LibraryMixerDlg::BindPane(bool speaker, bool main)
{
    LibMixerInfoPaneC* pane = InfoPane(speaker, main);
    const auto field = [this, speaker, main](std::string MixerInfoPane::*member) {
        return [this, speaker, main, member](const QString& text) {
            mixer_->Pane(speaker, main).*member = text.toStdString();
        };
    };
    bindings_.push_back(
        connect(pane->Info_Lib_Comment, &QLineEdit::textEdited, this, field(&MixerInfoPane::Info_Lib_Comment)));
    bindings_.push_back(
        connect(pane->Info_Lib_Version, &QLineEdit::textEdited, this, field(&MixerInfoPane::Info_Lib_Version)));
    bindings_.push_back(
        connect(pane->Info_Lib_Name, &QLineEdit::textEdited, this, field(&MixerInfoPane::Info_Lib_Name)));
}

// --- showing the state ---------------------------------------------------------------

void LibraryMixerDlg::Refresh()
{
    if (!mixer_)
        return;
    for (bool speaker : {false, true})
        for (bool main : {true, false}) {
            ShowList(speaker, main);
            ShowPane(speaker, main);
        }
    ShowSelector(*presetLeft->selectPresetLibType, mixer_->selectPresetLibType);
    ShowSelector(*speakerLeft->selectSpeakerLibType, mixer_->selectSpeakerLibType);
    ShowDevicePane(*presetDevice, mixer_->LibMixerPresetDeviceRight);
    ShowDevicePane(*speakerDevice, mixer_->LibMixerSpeakerDeviceRight);
}

void LibraryMixerDlg::ShowList(bool speaker, bool main)
{
    const MixerList& list = mixer_->List(speaker, main);
    MixerArrayCtrl* array = Array(speaker, main);
    const QSignalBlocker block(array);
    array->clearSelection();
    array->setRowCount(list.RowCount());
    for (int r = 0; r < list.RowCount(); ++r) {
        const MixerRow& row = list.rows[static_cast<size_t>(r)];
        array->setItem(r, 0, new QTableWidgetItem(QString::number(row.number)));
        array->setItem(r, 1, new QTableWidgetItem(Q(row.name)));
    }
    if (list.cursor >= 0 && list.cursor < list.RowCount())
        array->setCurrentCell(list.cursor, 0, QItemSelectionModel::NoUpdate);
    else
        array->setCurrentCell(-1, -1);
    for (int r : list.selection)
        if (r >= 0 && r < list.RowCount())
            array->selectionModel()->select(array->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void LibraryMixerDlg::ShowPane(bool speaker, bool main)
{
    const MixerInfoPane& state = mixer_->Pane(speaker, main);
    LibMixerInfoPaneC* pane = InfoPane(speaker, main);
    // Only a changed text is set, so a field the user types in keeps its cursor.
    for (auto [edit, text] :
         {std::pair{pane->Info_Lib_Comment, &state.Info_Lib_Comment},
          std::pair{pane->Info_Lib_Version, &state.Info_Lib_Version},
          std::pair{pane->Info_Lib_Name, &state.Info_Lib_Name}, std::pair{pane->Info_Lib_Type, &state.Info_Lib_Type}})
        if (edit->text() != Q(*text))
            edit->setText(Q(*text));
}

void LibraryMixerDlg::ShowSelector(QComboBox& box, const MixerTypeSelector& selector)
{
    const QSignalBlocker block(&box);
    bool same = box.count() == static_cast<int>(selector.entries.size());
    for (int k = 0; same && k < box.count(); ++k)
        same = box.itemText(k) == Q(selector.entries[static_cast<size_t>(k)].model);
    if (!same) {
        box.clear();
        for (const LibraryType& t : selector.entries)
            box.addItem(Q(t.model), t.key);
    }
    box.setCurrentIndex(selector.selected >= 0 && selector.selected < box.count() ? selector.selected : -1);
}

void LibraryMixerDlg::ShowDevicePane(LibMixerDevicePaneC& pane, const MixerDevicePane& state)
{
    {
        const QSignalBlocker block(pane.deviceChoice);
        pane.deviceChoice->clear();
        for (const std::string& d : state.devices)
            pane.deviceChoice->addItem(Q(d));
        pane.deviceChoice->setCurrentIndex(
            state.selected >= 0 && state.selected < pane.deviceChoice->count() ? state.selected : -1);
        // A list holding only its placeholder cannot be changed.
        pane.deviceChoice->setEnabled(state.editable);
    }
    pane.Info_Dev_IP->setText(Q(state.Info_Dev_IP));
    pane.Info_Dev_Name->setText(Q(state.Info_Dev_Name));
    pane.Info_Dev_Type->setText(Q(state.Info_Dev_Type));
    pane.Info_Dev_devid->setText(Q(state.Info_Dev_devid));
}

// --- closing and help ------------------------------------------------------------------

void LibraryMixerDlg::CloseLibraryMixer()
{
    if (mixer_)
        mixer_->ResetLibraryMixer();
    CloseLibMixerHelp();
    done(QDialog::Rejected);
}

void LibraryMixerDlg::RunHelp()
{
    helpWindow->exec();
}

void LibraryMixerDlg::CloseLibMixerHelp()
{
    if (helpWindow->isVisible())
        helpWindow->done(QDialog::Rejected);
}

void LibraryMixerDlg::reject()
{
    close->click();
}

// --- questions -------------------------------------------------------------------------

void LibraryMixerDlg::Exclamation(const std::string& text)
{
    boxes_.Exclamation(text);
}

void LibraryMixerDlg::PromptOK(const std::string& text)
{
    boxes_.PromptOK(text);
}

bool LibraryMixerDlg::AskYesNo(const std::string& text)
{
    return boxes_.AskYesNo(text);
}

bool LibraryMixerDlg::AskOkCancel(const std::string& text)
{
    return boxes_.AskOkCancel(text);
}

std::optional<std::filesystem::path> LibraryMixerDlg::ChooseFile(const LibraryFileSpec& spec)
{
    return boxes_.ChooseFile(spec);
}

void LibraryMixerDlg::SetStatus(const std::string& text, int ms, int style)
{
    boxes_.SetStatus(text, ms, style);
}

void LibraryMixerDlg::PromptOKTitled(const std::string& title, const std::string& text)
{
    TitledBox(this, QMessageBox::Information, title, text, {"Ok"});
}

bool LibraryMixerDlg::AskOkCancelTitled(const std::string& title, const std::string& text)
{
    return TitledBox(this, QMessageBox::Question, title, text, {"Ok", "Cancel"}) == 0;
}

bool LibraryMixerDlg::RunRenameDialog(std::string& name, int maxLength)
{
    renameWindow->prsRename->setMaxLength(maxLength);
    renameWindow->prsRename->setText(Q(name));
    const bool ok = renameWindow->exec() == QDialog::Accepted;
    if (ok)
        name = renameWindow->prsRename->text().toStdString();
    return ok;
}
