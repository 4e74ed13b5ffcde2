#pragma once
// The library mixer's eleven layouts: the mixer window, its preset and
// speaker pages, the four library information panes, the two device panes,
// the rename window and the help window. Each builds its controls in the
// order listed with the member names as object names, and keeps them at
// their places (left and width, or left and right margin for the controls
// that stretch; top and height), in layout units of one pixel. What the
// controls do is the mixer window's (LibraryMixerDlg); these classes only
// hold and place them.

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QTableWidget>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// Keeps the children of one widget at their layout places, also when it is
// resized (the stretching controls follow its width).
class LayoutPlaces : public QObject {
public:
    enum Horz { L, H };
    explicit LayoutPlaces(QWidget* host);
    // L: x = a, width b; H: x = a, right margin b.
    void Put(QWidget* w, Horz horz, int a, int b, int top, int height);
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* w;
        Horz horz;
        int a, b, top, height;
    };
    QWidget* host_;
    std::vector<Entry> entries_;
};

// A rectangle with a border of some width and colour and an optional fill.
class StaticRectangle : public QWidget {
public:
    StaticRectangle(QWidget* parent, int borderWidth, QColor border, std::optional<QColor> fill);
    int BorderWidth() const { return width_; }
    QColor BorderColor() const { return border_; }
    std::optional<QColor> Fill() const { return fill_; }

    // Border 5 in (113, 170, 255) around a (114, 114, 114) fill.
    static StaticRectangle* Mixer(QWidget* parent);
    // Border 2 in black, no fill.
    static StaticRectangle* Divider(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int width_;
    QColor border_;
    std::optional<QColor> fill_;
};

// A thin frame around other controls.
class StaticFrame : public QWidget {
public:
    explicit StaticFrame(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A fixed text. The text is kept as stored; control characters other than
// line feeds and tabs are kept but not drawn.
class StaticText : public QLabel {
public:
    StaticText(QWidget* parent, const QString& stored);
    void SetStoredText(const QString& stored);
    QString StoredText() const { return stored_; }

private:
    QString stored_;
};

// A slot list: rows selected whole, several at once, never edited in place;
// its two columns share the width in a proportion.
class MixerArrayCtrl : public QTableWidget {
public:
    explicit MixerArrayCtrl(QWidget* parent);
    // The columns' headings and their proportion ("4 12").
    void SetColumns(const QString& first, const QString& second, int firstPart, int secondPart);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeColumns();
    int parts_[2] = {1, 1};
};

// "LibraryMixer" (748 x 572): the mixer window.
class LibraryMixerC : public QDialog {
    Q_OBJECT
public:
    static constexpr int LAYOUT_WIDTH = 748;
    static constexpr int LAYOUT_HEIGHT = 572;
    explicit LibraryMixerC(QWidget* parent = nullptr);

    StaticRectangle* dv___0;
    StaticRectangle* dv___1;
    QPushButton* close;
    QPushButton* help;
    QTabWidget* libMixerTab;
};

// "PresetMixer" (696 x 476): the preset page, main library left, auxiliary right.
class PresetMixerC : public QWidget {
    Q_OBJECT
public:
    static constexpr int LAYOUT_WIDTH = 696;
    static constexpr int LAYOUT_HEIGHT = 476;
    explicit PresetMixerC(QWidget* parent = nullptr);

    StaticRectangle* dv___0;
    StaticText* dv___1;
    StaticRectangle* dv___2;
    MixerArrayCtrl* PresetArrayRight;
    StaticText* dv___4;
    StaticRectangle* dv___5;
    MixerArrayCtrl* PresetArrayLeft;
    StaticRectangle* dv___7;
    QPushButton* importPresetLeft;
    QPushButton* defaultPreset;
    QPushButton* deleteSelectedPreset;
    QPushButton* exportPresetLeft;
    StaticRectangle* dv___12;
    QPushButton* importPresetRight;
    QPushButton* exportPresetRight;
    QTabWidget* TabPresetRight;
    QTabWidget* TabPresetLeft;
};

// "SpeakerMixer" (696 x 476): the same arrangement for speaker libraries.
class SpeakerMixerC : public QWidget {
    Q_OBJECT
public:
    static constexpr int LAYOUT_WIDTH = 696;
    static constexpr int LAYOUT_HEIGHT = 476;
    explicit SpeakerMixerC(QWidget* parent = nullptr);

    StaticRectangle* dv___0;
    StaticRectangle* dv___1;
    QPushButton* importSpeakerLeft;
    QPushButton* defaultSpeaker;
    QPushButton* deleteSelectedSpeaker;
    QPushButton* exportSpeakerLeft;
    StaticText* dv___6;
    StaticRectangle* dv___7;
    StaticText* dv___8;
    StaticRectangle* dv___9;
    QTabWidget* TabSpeakerLeft;
    QTabWidget* TabSpeakerRight;
    MixerArrayCtrl* SpeakerArrayLeft;
    MixerArrayCtrl* SpeakerArrayRight;
    QPushButton* importSpeakerRight;
    QPushButton* exportSpeakerRight;
    StaticRectangle* dv___16;
};

// The members the four library information panes (300 x 108) share;
// `Info_Lib_Type` only shows the type.
class LibMixerInfoPaneC : public QWidget {
    Q_OBJECT
public:
    static constexpr int LAYOUT_WIDTH = 300;
    static constexpr int LAYOUT_HEIGHT = 108;

    QLabel* dv___0;
    QLineEdit* Info_Lib_Comment;
    QLineEdit* Info_Lib_Version;
    QLineEdit* Info_Lib_Name;
    QLineEdit* Info_Lib_Type;
    // "Library DevType:", "Library Name:", "Library version:".
    QLabel* typeLabel;
    QLabel* nameLabel;
    QLabel* versionLabel;
    // The main side's type choice over `Info_Lib_Type`; null on the auxiliary side.
    QComboBox* typeChoice = nullptr;

protected:
    // firstLabel: the number of the first of the three last labels;
    // choiceName: the type choice's name, and whether it comes right after
    // `Info_Lib_Type` (else after the labels); null for no choice.
    LibMixerInfoPaneC(QWidget* parent, const char* layoutId, int firstLabel, const char* choiceName,
                      bool choiceAfterType);
};

// "LibMixerPresetLeft": the main preset library's pane, with `selectPresetLibType`.
class LibMixerPresetLeftC : public LibMixerInfoPaneC {
    Q_OBJECT
public:
    explicit LibMixerPresetLeftC(QWidget* parent = nullptr);
    QLabel* dv___6;
    QLabel* dv___7;
    QLabel* dv___8;
    QComboBox* selectPresetLibType;
};

// "LibMixerPresetRight": the auxiliary preset library's pane.
class LibMixerPresetRightC : public LibMixerInfoPaneC {
    Q_OBJECT
public:
    explicit LibMixerPresetRightC(QWidget* parent = nullptr);
    QLabel* dv___5;
    QLabel* dv___6;
    QLabel* dv___7;
};

// "LibMixerSpeakerLeft": the main speaker library's pane, with `selectSpeakerLibType`.
class LibMixerSpeakerLeftC : public LibMixerInfoPaneC {
    Q_OBJECT
public:
    explicit LibMixerSpeakerLeftC(QWidget* parent = nullptr);
    QLabel* dv___5;
    QLabel* dv___6;
    QLabel* dv___7;
    QComboBox* selectSpeakerLibType;
};

// "LibMixerSpeakerRight": the auxiliary speaker library's pane.
class LibMixerSpeakerRightC : public LibMixerInfoPaneC {
    Q_OBJECT
public:
    explicit LibMixerSpeakerRightC(QWidget* parent = nullptr);
    QLabel* dv___5;
    QLabel* dv___6;
    QLabel* dv___7;
};

// The members the two device panes (300 x 108) share.
class LibMixerDevicePaneC : public QWidget {
    Q_OBJECT
public:
    static constexpr int LAYOUT_WIDTH = 300;
    static constexpr int LAYOUT_HEIGHT = 108;

    QLineEdit* Info_Dev_IP;
    QLineEdit* Info_Dev_Name;
    QLineEdit* Info_Dev_Type;
    QComboBox* deviceChoice;
    QLabel* dv___4;
    QLabel* dv___5;
    QLabel* dv___6;
    QLabel* dv___7;
    QLineEdit* Info_Dev_devid;

protected:
    LibMixerDevicePaneC(QWidget* parent, const char* layoutId, const char* choiceName, int choiceWidth, int devidLeft);
};

// "LibMixerPresetDeviceRight": reading a preset library from a real device.
class LibMixerPresetDeviceRightC : public LibMixerDevicePaneC {
    Q_OBJECT
public:
    explicit LibMixerPresetDeviceRightC(QWidget* parent = nullptr);
    QComboBox* SelectPresetDeviceRight;
};

// "LibMixerSpeakerDeviceRight": reading a speaker library from a real device.
class LibMixerSpeakerDeviceRightC : public LibMixerDevicePaneC {
    Q_OBJECT
public:
    explicit LibMixerSpeakerDeviceRightC(QWidget* parent = nullptr);
    QComboBox* SelectSpeakerDeviceRight;
};

// "LibMixerPresetRename" (364 x 208): the new name of a preset or speaker
// slot. "Ok" accepts, "Cancel" and the window's close reject.
class LibMixerPresetRenameC : public QDialog {
    Q_OBJECT
public:
    static constexpr int LAYOUT_WIDTH = 364;
    static constexpr int LAYOUT_HEIGHT = 208;
    explicit LibMixerPresetRenameC(QWidget* parent = nullptr);

    StaticFrame* dv___0;
    StaticRectangle* dv___1;
    StaticText* dv___2;
    QLineEdit* prsRename;
    QPushButton* ok;
    QPushButton* cancel;
};

// "LibMixerHelp" (656 x 448): the mixer's help window.
class LibMixerHelpC : public QDialog {
    Q_OBJECT
public:
    static constexpr int LAYOUT_WIDTH = 656;
    static constexpr int LAYOUT_HEIGHT = 448;
    explicit LibMixerHelpC(QWidget* parent = nullptr);

    StaticRectangle* dv___0;
    QPushButton* closeHelp;
    StaticRectangle* dv___2;
    StaticText* dv___3;
    StaticText* dv___4;
    StaticText* dv___5;
    StaticText* dv___6;
    StaticText* dv___7;
};
