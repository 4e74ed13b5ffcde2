#include "app/VersionDlgC.h"

#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "controls/AnalogMeter.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ui/ReadableText.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

namespace {

std::atomic<int> stepPauseMs{200};

QLabel* Centred(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    return l;
}

void SetTextColour(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// The version line sits on the window's own fill: the light grey (or
// white) the window once drew it in all but vanished there, so it takes
// the skin's text colour that reads on that fill, as close to the intended
// grey as still reads.
void SetReadableTextColour(QLabel* l, const QColor& wanted)
{
    const QColor fill = l->palette().color(QPalette::Window);
    SetTextColour(l, ContrastRatio(wanted, fill) >= kReadableContrast ? wanted : TextColourOn(fill, l->palette()));
}

} // namespace

void VersionDlgC::SetStepPauseMs(int ms)
{
    stepPauseMs = ms;
}

VersionDlgC::VersionDlgC(QWidget* parent) : QDialog(parent)
{
    setObjectName("VersionDlg");
    setFixedSize(528, 496);
    logo = Centred(this);
    appname = Centred(this);
    QFont big = appname->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() * 2);
    appname->setFont(big);
    appname->setText("APP TITLE");
    version = Centred(this);
    version->setText("0.0.0.1");
    background = Centred(this);
    background->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    meter = new AnalogMeter(this);
    meter->setMinimumSize(160, 110);
    info = new QLabel(this);
    info->setTextFormat(Qt::PlainText);
    manufac = new QLabel(this);
    manufac->setTextFormat(Qt::PlainText);
    progress = new QProgressBar(this);
    ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        closedByBox = false;
        accept();
    });

    auto* col = new QVBoxLayout(this);
    col->addWidget(logo);
    col->addWidget(appname);
    col->addWidget(version);
    col->addWidget(background, 1);
    col->addWidget(meter, 0, Qt::AlignHCenter);
    col->addWidget(info);
    col->addWidget(manufac);
    col->addWidget(progress);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    col->addLayout(row);

    SetTitle();
    progress->setRange(0, 10);
    progress->setValue(0);
    progress->hide();
    meter->SetMin(0);
    meter->SetMax(9);
    meter->SetPeak(9);
    meter->SetStep(1);
    meter->SetAngleBegin(180);
    meter->SetAngleEnd(0);
}

VersionDlgC::~VersionDlgC() = default;

void VersionDlgC::SetTitle()
{
    const Orvilla3* main = g_MainWindow.load();
    setWindowTitle(QString::fromStdString(main ? main->GetTitle() : std::string("Running")));
}

void VersionDlgC::Fill(const QImage& image)
{
    if (!image.isNull())
        background->setPixmap(QPixmap::fromImage(image));
    if (g_MainWindow.load())
        SetTitle();
    appname->clear();
    version->setText("Version 1.2.2");
    SetReadableTextColour(version, QColor(128, 128, 128));
    manufac->setText(
        QString::fromStdString("Manufacturer=" + std::to_string(g_ManufacturerId.load()) + " " + g_ManufacturerName));
    SetTextColour(manufac, Qt::black);
    manufac->hide();
}

void VersionDlgC::StartStop(bool start)
{
    if (start) {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        closable = false;
        ok->hide();
        meter->show();
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
        setModal(false);
        show();
        raise();
    } else {
        meter->hide();
        progress->hide();
        ok->show();
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        closable = true;
        // Ignoring the mouse from the first showing on makes the native window
        // pass all input through, and clearing the attribute does not undo
        // that: without taking the flag back, the about box would never get
        // a click or a key.
        setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowTransparentForInput);
        close();
    }
}

void VersionDlgC::SetProgressText(const std::string& text, int step, int total)
{
    // The pause lets each step be read; it is spent on the caller, never on
    // the GUI thread.
    pausesEnded.WaitFor(std::chrono::milliseconds(stepPauseMs.load()));
    QPointer<VersionDlgC> self(this);
    auto apply = [self, text, step, total] {
        if (!self)
            return;
        self->progress->setRange(0, total);
        self->progress->setValue(step);
        self->progress->show();
        self->meter->SetData(step);
        self->info->setText(QString::fromStdString(text));
    };
    if (IsGuiThread() || !GetGuiThreadService())
        apply();
    else
        PostToGui(apply);
    LogAt(LOG_INFO, text);
}

int VersionDlgC::ShowAbout()
{
    progress->hide();
    meter->hide();
    info->hide();
    SetReadableTextColour(version, Qt::white);
    manufac->show();
    ok->show();
    closedByBox = true;
    const int r = exec();
    return r == QDialog::Accepted && !closedByBox ? 1 : 2;
}

void VersionDlgC::Close()
{
    if (closable)
        close();
}

void VersionDlgC::closeEvent(QCloseEvent* e)
{
    if (!closable) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void VersionDlgC::reject()
{
    // Escape and the close box end a dialog through here as well.
    if (closable)
        QDialog::reject();
}
