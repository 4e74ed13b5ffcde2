#include "controls/MyDrawControl.h"

#include "foundation/AtomicFile.h"
#include "foundation/Translate.h"

#include <QColor>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Index in the button row, in the order the row shows them.
enum { B_LOAD, B_EXPORT, B_IMPORT, B_COPY, B_PASTE, B_CLEAR, B_INVERT, B_SEND };
const char* const kRowTexts[MyDrawControl::ButtonCount] = {"Load",  "Export", "Import", "copy",
                                                           "paste", "clear",  "invert", "send"};

const QColor kLit(0, 0, 128);
const QColor kDark(255, 255, 255);
const QColor kBackground(255, 255, 0);

// Shared by every editor of the process: copy in one, paste in another of the
// same size. GUI thread only, like the editors.
struct Clipboard {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> words;
};
Clipboard& TheClipboard()
{
    static Clipboard c;
    return c;
}

const char* const kPictureFilter = "Bitmap types (*.gif *.tif *.tiff *.png *.jpg *.jpeg *.bmp)";
const char* const kMiconFilter = "monbitmap (*.micon)";

class QtPrompts : public MyDrawControl::Prompts {
public:
    std::string OpenFile(QWidget* parent, const std::string& title, const std::string& filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString::fromStdString(title), QString(),
                                            QString::fromStdString(filter))
            .toStdString();
    }
    std::string SaveFile(QWidget* parent, const std::string& title, const std::string& filter) override
    {
        return QFileDialog::getSaveFileName(parent, QString::fromStdString(title), QString(),
                                            QString::fromStdString(filter))
            .toStdString();
    }
    void Message(QWidget* parent, const std::string& text) override
    {
        QMessageBox::warning(parent, QString(), QString::fromStdString(text));
    }
};

// Truncating toward zero, so a point less than one pitch left of or above the
// picture still lands in column or row 0.
int CellIndex(int offset, int pitch)
{
    return offset / pitch;
}

} // namespace

MyDrawControl::MyDrawControl(QWidget* parent) : QWidget(parent), prompts(std::make_shared<QtPrompts>())
{
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QPushButton(QString::fromStdString(Tr(kRowTexts[i])), this);
        b->setGeometry(70 * i, 0, 70, 20);
        b->setFocusPolicy(Qt::NoFocus);
        buttons[static_cast<std::size_t>(i)] = b;
    }
    connect(buttons[B_LOAD], &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(buttons[B_EXPORT], &QPushButton::clicked, this, [this] { OnExport(); });
    connect(buttons[B_IMPORT], &QPushButton::clicked, this, [this] { OnImport(); });
    connect(buttons[B_COPY], &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(buttons[B_PASTE], &QPushButton::clicked, this, [this] { OnPaste(); });
    connect(buttons[B_CLEAR], &QPushButton::clicked, this, [this] { OnClear(); });
    connect(buttons[B_INVERT], &QPushButton::clicked, this, [this] { OnInvert(); });
    connect(buttons[B_SEND], &QPushButton::clicked, this, [this] { Change(1); });
    ShowMenu(false);
}

MyDrawControl::~MyDrawControl() = default;

void MyDrawControl::SetPrompts(std::shared_ptr<Prompts> p)
{
    if (p)
        prompts = std::move(p);
}

void MyDrawControl::SetSize(int width, int height)
{
    if (bitmap.Resize(width, height))
        updateGeometry();
}

int MyDrawControl::SetUnit(int u)
{
    if (u < 1 || u > 20)
        return -1;
    unit = u;
    updateGeometry();
    update();
    return 0;
}

void MyDrawControl::ShowMenu(bool on)
{
    menuShown = on;
    for (int i : {B_LOAD, B_EXPORT, B_IMPORT, B_COPY, B_PASTE})
        buttons[static_cast<std::size_t>(i)]->setVisible(on);
    originX = 0;
    originY = on ? 20 : 0;
    updateGeometry();
    update();
}

int MyDrawControl::SetBitmap(const std::vector<std::uint32_t>& data)
{
    const int rc = bitmap.Load(data);
    if (rc == MonoBitmap::Ok) {
        updateGeometry();
        update();
    }
    return rc;
}

void MyDrawControl::GetBitmap(std::vector<std::uint32_t>& target) const
{
    target = bitmap.Save();
}

void MyDrawControl::Change(int what)
{
    if (WhenChange)
        WhenChange(what);
}

bool MyDrawControl::CellAt(QPoint p, int& x, int& y) const
{
    const int pitch = unit + 1;
    x = CellIndex(p.x() - originX, pitch);
    y = CellIndex(p.y() - originY, pitch);
    return bitmap.Contains(x, y);
}

QSize MyDrawControl::sizeHint() const
{
    const int pitch = unit == 1 ? 1 : unit + 1;
    const int w = originX + pitch * bitmap.Width() + 1;
    const int h = originY + pitch * bitmap.Height() + 1;
    return QSize(std::max(w, 70 * ButtonCount), std::max(h, 20));
}

void MyDrawControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!editable || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    captured = true;
    int x, y;
    if (!CellAt(event->position().toPoint(), x, y))
        return;
    bitmap.Set(x, y, event->button() == Qt::LeftButton);
    update();
    Change(0);
}

void MyDrawControl::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!captured || !editable || !(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
        return;
    int x, y;
    if (!CellAt(event->position().toPoint(), x, y))
        return;
    // Only a pixel that really changed is reported: every report is a write
    // to the device.
    if (bitmap.Set(x, y, (event->buttons() & Qt::LeftButton) != 0)) {
        update();
        Change(0);
    }
}

void MyDrawControl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
        captured = false;
}

void MyDrawControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (unit == 1) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.fillRect(originX + x, originY + y, 1, 1, bitmap.Get(x, y) ? kLit : kDark);
        return;
    }
    const int pitch = unit + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = originX + pitch * x;
            const int sy = originY + pitch * y;
            p.fillRect(sx, sy, unit + 2, unit + 2, Qt::black);
            p.fillRect(sx + 1, sy + 1, unit, unit, bitmap.Get(x, y) ? kLit : kDark);
        }
}

void MyDrawControl::OnLoad()
{
    const std::string path = prompts->OpenFile(this, Tr("Choose bitmap file"), kPictureFilter);
    if (!path.empty())
        LoadPicture(path);
}

void MyDrawControl::OnExport()
{
    const std::string path = prompts->SaveFile(this, Tr("store monochrom file"), kMiconFilter);
    if (!path.empty())
        ExportFile(path);
}

void MyDrawControl::OnImport()
{
    const std::string path = prompts->OpenFile(this, Tr("Choose monochrom file"), kMiconFilter);
    if (!path.empty())
        ImportFile(path);
}

bool MyDrawControl::LoadPicture(const std::string& path)
{
    const QString qpath = QString::fromStdString(path);
    auto fail = [&](const std::string& why) {
        prompts->Message(this, Tr("The picture could not be read: ") + path + " (" + why + ")");
        return false;
    };
    const QFileInfo info(qpath);
    if (!info.isFile())
        return fail(Tr("no such file"));
    if (info.size() > MaxPictureFileBytes)
        return fail(Tr("the file is too large"));
    QImageReader reader(qpath);
    reader.setAutoTransform(false);
    // The size comes from the file's header: refuse a huge one before the
    // decoder allocates for it.
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > MaxPictureSide || declared.height() > MaxPictureSide))
        return fail(Tr("the picture is too large"));
    QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString().toStdString());
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int w = std::min(image.width(), bitmap.Width());
    const int h = std::min(image.height(), bitmap.Height());
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            bitmap.Set(x, y, qAlpha(c) >= 127 && qRed(c) + qGreen(c) + qBlue(c) > 16);
        }
    }
    // One report for the whole picture: a report per pixel would send the
    // bitmap to the device thousands of times.
    update();
    Change(0);
    return true;
}

bool MyDrawControl::ExportFile(const std::string& path)
{
    std::string error;
    if (!SaveFileAtomic(path, bitmap.ToMicon(), &error)) {
        prompts->Message(this, error.empty() ? Tr("The file could not be written: ") + path : error);
        return false;
    }
    return true;
}

bool MyDrawControl::ImportFile(const std::string& path)
{
    std::string text;
    if (!LoadFileBounded(path, text, MonoBitmap::MaxMiconBytes)) {
        prompts->Message(this, Tr("The monochrome file could not be read: ") + path);
        return false;
    }
    MonoBitmap loaded;
    if (loaded.FromMicon(text) != MonoBitmap::Ok) {
        prompts->Message(this, Tr("The file holds no monochrome bitmap: ") + path);
        return false;
    }
    bitmap = loaded;
    updateGeometry();
    update();
    return true;
}

void MyDrawControl::OnCopy()
{
    Clipboard& c = TheClipboard();
    c.width = bitmap.Width();
    c.height = bitmap.Height();
    c.words = bitmap.Words();
}

void MyDrawControl::OnPaste()
{
    const Clipboard& c = TheClipboard();
    if (c.width != bitmap.Width() || c.height != bitmap.Height() || !bitmap.SetWords(c.words))
        return;
    update();
    Change(0);
}

void MyDrawControl::OnClear()
{
    bitmap.Clear();
    update();
    Change(0);
}

void MyDrawControl::OnInvert()
{
    bitmap.Invert();
    update();
    Change(0);
}
