#include "library/ui/LibraryMixerLayouts.h"

#include "foundation/ui/ReadableText.h"
#include "library/ui/MixerDragData.h"

#include <QComboBox>

#include <algorithm>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTimer>

namespace {

const QColor kMixerBorder(113, 170, 255);
const QColor kMixerFill(114, 114, 114);
const QColor kHeadingInk(28, 255, 150);

// The text as drawn: control characters other than line feeds and tabs
// are left out.
QString Drawn(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (QChar c : stored)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            out += c;
    return out;
}

QPushButton* MixerButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QComboBox* DropList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

QTabWidget* TabCtrl(QWidget* parent, const char* name)
{
    auto* t = new QTabWidget(parent);
    t->setObjectName(name);
    return t;
}

StaticRectangle* Named(StaticRectangle* r, const char* name)
{
    r->setObjectName(name);
    return r;
}

MixerArrayCtrl* Array(QWidget* parent, const char* name)
{
    auto* a = new MixerArrayCtrl(parent);
    a->setObjectName(name);
    return a;
}

// A centred caption in a bold sans-serif font of the default height.
StaticText* MixerCaption(QWidget* parent, const char* name, const char* text)
{
    auto* t = new StaticText(parent, QString::fromUtf8(text));
    t->setObjectName(name);
    t->setAlignment(Qt::AlignCenter);
    QFont f = t->font();
    f.setStyleHint(QFont::SansSerif);
    f.setFamily(QStringLiteral("Sans Serif"));
    f.setBold(true);
    t->setFont(f);
    // The captions sit on the pages' grey fill: the skin's text colour that reads there.
    QPalette p = t->palette();
    const QColor ink = TextColourOn(kMixerFill, p);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::WindowText, ink);
    t->setPalette(p);
    return t;
}

QFont BoldSerif(const QFont& base, int pixelHeight)
{
    QFont f = base;
    f.setStyleHint(QFont::Serif);
    f.setFamily(QStringLiteral("Serif"));
    f.setBold(true);
    f.setPixelSize(pixelHeight);
    return f;
}

// A help heading: bold serif 18 in the heading ink, also when disabled, in a
// thin border.
StaticText* Heading(QWidget* parent, const char* name, const QString& text)
{
    auto* t = new StaticText(parent, text);
    t->setObjectName(name);
    t->setFont(BoldSerif(t->font(), 18));
    QPalette p = t->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::WindowText, kHeadingInk);
    t->setPalette(p);
    t->setFrameShape(QFrame::Box);
    t->setLineWidth(1);
    return t;
}

StaticText* Body(QWidget* parent, const char* name, const QString& text)
{
    auto* t = new StaticText(parent, text);
    t->setObjectName(name);
    t->setFont(BoldSerif(t->font(), 13));
    t->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return t;
}

} // namespace

// --- placing ----------------------------------------------------------------------

LayoutPlaces::LayoutPlaces(QWidget* host) : QObject(host), host_(host)
{
    host->installEventFilter(this);
}

void LayoutPlaces::Put(QWidget* w, Horz horz, int a, int b, int top, int height)
{
    entries_.push_back({w, horz, a, b, top, height});
    Apply();
}

namespace {

// The width a text-bearing control needs for its whole text at its own font,
// as its style draws it; given for a control without text.
int WidthForText(const QWidget& w, int given)
{
    if (auto* l = qobject_cast<const QLabel*>(&w))
        return l->wordWrap() || l->text().isEmpty() ? given : l->minimumSizeHint().width();
    if (auto* b = qobject_cast<const QPushButton*>(&w)) {
        if (b->text().isEmpty())
            return given;
        // The button's frame and margins as the style takes them from the
        // width it has now; not the style's least button width.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.rect = QRect(0, 0, given, std::max(1, b->height()));
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
        QString text = b->text();
        text.remove('&');
        return b->fontMetrics().horizontalAdvance(text) + (given - contents.width()) + margin;
    }
    if (qobject_cast<const QAbstractButton*>(&w))
        return w.sizeHint().width();
    return given;
}

} // namespace

void LayoutPlaces::Apply()
{
    // The places are the least: a control whose text needs more room at the
    // user's font is widened, and the controls to its right on the same rows
    // move along, as far as the gap between them does not take it up. The
    // controls of one column (the same left edge) move together, so that
    // fields stay aligned under each other.
    const int width = host_->width();
    struct Placed {
        const Entry* e;
        int x, w;
    };
    std::vector<Placed> placed;
    std::vector<const Entry*> order;
    for (const Entry& e : entries_)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const Entry* p, const Entry* q) { return p->a < q->a; });
    constexpr int spacing = 4;
    for (std::size_t i = 0; i < order.size();) {
        const int column = order[i]->a;
        std::size_t end = i;
        while (end < order.size() && order[end]->a == column)
            ++end;
        int x = column;
        for (std::size_t k = i; k < end; ++k)
            for (const Placed& p : placed) {
                const bool rows = p.e->top < order[k]->top + order[k]->height &&
                                  order[k]->top < p.e->top + p.e->height;
                const int origRight = p.e->a + (p.e->horz == L ? p.e->b : 0);
                if (!rows || p.e->horz != L || origRight > column)
                    continue;
                const int gap = std::min(column - origRight, spacing);
                x = std::max(x, p.x + p.w + gap);
            }
        for (std::size_t k = i; k < end; ++k) {
            const Entry& e = *order[k];
            const int w = e.horz == L ? std::max(e.b, WidthForText(*e.w, e.b)) : std::max(0, width - x - e.b);
            placed.push_back({&e, x, w});
        }
        i = end;
    }
    for (const Placed& p : placed)
        p.e->w->setGeometry(p.x, p.e->top, p.w, p.e->height);
}

bool LayoutPlaces::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize)
        Apply();
    return QObject::eventFilter(watched, event);
}

// --- decorations ------------------------------------------------------------------

StaticRectangle::StaticRectangle(QWidget* parent, int borderWidth, QColor border, std::optional<QColor> fill)
    : QWidget(parent), width_(borderWidth), border_(border), fill_(fill)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

StaticRectangle* StaticRectangle::Mixer(QWidget* parent)
{
    return new StaticRectangle(parent, 5, kMixerBorder, kMixerFill);
}

StaticRectangle* StaticRectangle::Divider(QWidget* parent)
{
    return new StaticRectangle(parent, 2, Qt::black, std::nullopt);
}

void StaticRectangle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (fill_)
        p.fillRect(r, *fill_);
    const int w = std::min({width_, r.width() / 2, r.height() / 2});
    if (w <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), border_);
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), border_);
    p.fillRect(QRect(r.left(), r.top(), w, r.height()), border_);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), border_);
}

StaticFrame::StaticFrame(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StaticFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

StaticText::StaticText(QWidget* parent, const QString& stored) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    SetStoredText(stored);
}

void StaticText::SetStoredText(const QString& stored)
{
    stored_ = stored;
    setText(Drawn(stored));
}

MixerArrayCtrl::MixerArrayCtrl(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(2);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setStretchLastSection(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

void MixerArrayCtrl::SetColumns(const QString& first, const QString& second, int firstPart, int secondPart)
{
    setHorizontalHeaderLabels({first, second});
    parts_[0] = std::max(firstPart, 1);
    parts_[1] = std::max(secondPart, 1);
    SizeColumns();
}

void MixerArrayCtrl::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    SizeColumns();
}

void MixerArrayCtrl::SizeColumns()
{
    const int w = viewport()->width();
    setColumnWidth(0, w * parts_[0] / (parts_[0] + parts_[1]));
}

QMimeData* MixerArrayCtrl::DragData() const
{
    if (!WhenDrag)
        return nullptr;
    const MixerDrag drag = WhenDrag();
    return drag.rows.empty() ? nullptr : MixerDragData::Make(drag);
}

int MixerArrayCtrl::InsertionRow(const QPoint& pos) const
{
    const int row = rowAt(pos.y());
    if (row < 0)
        return rowCount();
    // The lower half of a row drops after it.
    const QRect rect = visualRect(model()->index(row, 0));
    return pos.y() > rect.center().y() ? row + 1 : row;
}

void MixerArrayCtrl::startDrag(Qt::DropActions)
{
    QMimeData* data = DragData();
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The sample the drag shows: the first row offered, as the list draws it.
    if (const std::optional<MixerDrag> rows = MixerDragData::Rows(*data); rows && !rows->rows.empty()) {
        const QRect first =
            visualRect(model()->index(rows->rows.front(), 0)).united(visualRect(model()->index(rows->rows.front(), 1)));
        if (first.isValid())
            drag->setPixmap(viewport()->grab(first));
    }
    // Whatever the target does, the rows stay here: the drop copies them.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool MixerArrayCtrl::Offer(QDropEvent* event)
{
    const MixerDrop drop = MixerDragData::DropOf(*event->mimeData(), event->source());
    const bool taken = (event->possibleActions() & Qt::CopyAction) && WhenDrop &&
                       WhenDrop(InsertionRow(event->position().toPoint()), drop, false);
    // Always a copy: a source that saw a move taken would delete what it
    // handed over (a file manager its files).
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    return taken;
}

void MixerArrayCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    Offer(event);
}

void MixerArrayCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    Offer(event);
}

void MixerArrayCtrl::dropEvent(QDropEvent* event)
{
    if (!Offer(event))
        return;
    const MixerDrop drop = MixerDragData::DropOf(*event->mimeData(), event->source());
    const int row = InsertionRow(event->position().toPoint());
    // The drop's actions may open boxes and the progress display: they run
    // once the drag-and-drop machinery has let go of the event.
    QTimer::singleShot(0, this, [this, row, drop] {
        if (WhenDrop)
            WhenDrop(row, drop, true);
    });
}

// --- the window and its pages -----------------------------------------------------

LibraryMixerC::LibraryMixerC(QWidget* parent) : QDialog(parent)
{
    setObjectName("LibraryMixer");
    auto* places = new LayoutPlaces(this);
    dv___0 = Named(StaticRectangle::Mixer(this), "dv___0");
    places->Put(dv___0, LayoutPlaces::L, 4, 740, 4, 516);
    dv___1 = Named(StaticRectangle::Mixer(this), "dv___1");
    places->Put(dv___1, LayoutPlaces::L, 4, 740, 524, 44);
    close = MixerButton(this, "close", "close");
    places->Put(close, LayoutPlaces::L, 544, 88, 532, 28);
    help = MixerButton(this, "help", "help");
    places->Put(help, LayoutPlaces::L, 100, 88, 532, 28);
    libMixerTab = TabCtrl(this, "libMixerTab");
    places->Put(libMixerTab, LayoutPlaces::L, 12, 724, 12, 504);
    resize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    // A hidden widget hears of its size only when shown.
    places->Apply();
}

PresetMixerC::PresetMixerC(QWidget* parent) : QWidget(parent)
{
    setObjectName("PresetMixer");
    auto* places = new LayoutPlaces(this);
    dv___0 = Named(new StaticRectangle(this, 1, kMixerFill, kMixerFill), "dv___0");
    places->Put(dv___0, LayoutPlaces::L, 0, 696, 0, 480);
    dv___1 = MixerCaption(this, "dv___1", "Aux. Preset Library");
    places->Put(dv___1, LayoutPlaces::L, 356, 320, 152, 24);
    dv___2 = Named(StaticRectangle::Divider(this), "dv___2");
    places->Put(dv___2, LayoutPlaces::H, 356, 20, 152, 24);
    PresetArrayRight = Array(this, "PresetArrayRight");
    places->Put(PresetArrayRight, LayoutPlaces::H, 356, 20, 176, 260);
    dv___4 = MixerCaption(this, "dv___4", "Main Preset Library");
    places->Put(dv___4, LayoutPlaces::L, 4, 320, 152, 24);
    dv___5 = Named(StaticRectangle::Divider(this), "dv___5");
    places->Put(dv___5, LayoutPlaces::H, 4, 372, 152, 24);
    PresetArrayLeft = Array(this, "PresetArrayLeft");
    places->Put(PresetArrayLeft, LayoutPlaces::H, 4, 372, 176, 260);
    // The frame around a list's buttons spans the list: the buttons grow to
    // their texts at the user's font and would otherwise cross its edge.
    dv___7 = Named(StaticRectangle::Divider(this), "dv___7");
    places->Put(dv___7, LayoutPlaces::H, 4, 372, 436, 36);
    importPresetLeft = MixerButton(this, "importPresetLeft", "Import");
    places->Put(importPresetLeft, LayoutPlaces::L, 12, 52, 440, 28);
    defaultPreset = MixerButton(this, "defaultPreset", "Default Preset");
    places->Put(defaultPreset, LayoutPlaces::L, 128, 84, 440, 28);
    deleteSelectedPreset = MixerButton(this, "deleteSelectedPreset", "Delete Selected");
    places->Put(deleteSelectedPreset, LayoutPlaces::L, 220, 96, 440, 28);
    exportPresetLeft = MixerButton(this, "exportPresetLeft", "Export");
    places->Put(exportPresetLeft, LayoutPlaces::L, 64, 56, 440, 28);
    dv___12 = Named(StaticRectangle::Divider(this), "dv___12");
    places->Put(dv___12, LayoutPlaces::H, 356, 20, 436, 36);
    importPresetRight = MixerButton(this, "importPresetRight", "Import");
    places->Put(importPresetRight, LayoutPlaces::L, 364, 52, 440, 28);
    exportPresetRight = MixerButton(this, "exportPresetRight", "Export");
    places->Put(exportPresetRight, LayoutPlaces::L, 416, 56, 440, 28);
    TabPresetRight = TabCtrl(this, "TabPresetRight");
    places->Put(TabPresetRight, LayoutPlaces::L, 356, 320, 4, 144);
    TabPresetLeft = TabCtrl(this, "TabPresetLeft");
    places->Put(TabPresetLeft, LayoutPlaces::L, 4, 320, 4, 144);
    resize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    // A hidden widget hears of its size only when shown.
    places->Apply();
}

SpeakerMixerC::SpeakerMixerC(QWidget* parent) : QWidget(parent)
{
    setObjectName("SpeakerMixer");
    auto* places = new LayoutPlaces(this);
    dv___0 = Named(new StaticRectangle(this, 1, kMixerFill, kMixerFill), "dv___0");
    places->Put(dv___0, LayoutPlaces::L, 0, 696, 0, 480);
    dv___1 = Named(StaticRectangle::Divider(this), "dv___1");
    places->Put(dv___1, LayoutPlaces::H, 4, 372, 436, 36);
    importSpeakerLeft = MixerButton(this, "importSpeakerLeft", "Import");
    places->Put(importSpeakerLeft, LayoutPlaces::L, 12, 52, 440, 28);
    defaultSpeaker = MixerButton(this, "defaultSpeaker", "Default Speaker");
    places->Put(defaultSpeaker, LayoutPlaces::L, 128, 84, 440, 28);
    deleteSelectedSpeaker = MixerButton(this, "deleteSelectedSpeaker", "Delete Selected");
    places->Put(deleteSelectedSpeaker, LayoutPlaces::L, 220, 96, 440, 28);
    exportSpeakerLeft = MixerButton(this, "exportSpeakerLeft", "Export");
    places->Put(exportSpeakerLeft, LayoutPlaces::L, 64, 56, 440, 28);
    dv___6 = MixerCaption(this, "dv___6", "Aux. Speaker Library");
    places->Put(dv___6, LayoutPlaces::L, 356, 320, 152, 24);
    dv___7 = Named(StaticRectangle::Divider(this), "dv___7");
    places->Put(dv___7, LayoutPlaces::H, 356, 20, 152, 24);
    dv___8 = MixerCaption(this, "dv___8", "Main Speaker Library");
    places->Put(dv___8, LayoutPlaces::L, 4, 320, 152, 24);
    dv___9 = Named(StaticRectangle::Divider(this), "dv___9");
    places->Put(dv___9, LayoutPlaces::H, 4, 372, 152, 24);
    TabSpeakerLeft = TabCtrl(this, "TabSpeakerLeft");
    places->Put(TabSpeakerLeft, LayoutPlaces::L, 4, 320, 4, 144);
    TabSpeakerRight = TabCtrl(this, "TabSpeakerRight");
    places->Put(TabSpeakerRight, LayoutPlaces::L, 356, 320, 4, 144);
    SpeakerArrayLeft = Array(this, "SpeakerArrayLeft");
    places->Put(SpeakerArrayLeft, LayoutPlaces::H, 4, 372, 176, 260);
    SpeakerArrayRight = Array(this, "SpeakerArrayRight");
    places->Put(SpeakerArrayRight, LayoutPlaces::H, 356, 20, 176, 260);
    importSpeakerRight = MixerButton(this, "importSpeakerRight", "Import");
    places->Put(importSpeakerRight, LayoutPlaces::L, 364, 52, 440, 28);
    exportSpeakerRight = MixerButton(this, "exportSpeakerRight", "Export");
    places->Put(exportSpeakerRight, LayoutPlaces::L, 416, 56, 440, 28);
    dv___16 = Named(StaticRectangle::Divider(this), "dv___16");
    places->Put(dv___16, LayoutPlaces::H, 356, 20, 436, 36);
    resize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    // A hidden widget hears of its size only when shown.
    places->Apply();
}

// --- the information panes --------------------------------------------------------

LibMixerInfoPaneC::LibMixerInfoPaneC(QWidget* parent, const char* layoutId, int firstLabel, const char* choiceName,
                                     bool choiceAfterType)
    : QWidget(parent)
{
    setObjectName(layoutId);
    auto* places = new LayoutPlaces(this);
    const auto addChoice = [&] {
        typeChoice = DropList(this, choiceName);
        places->Put(typeChoice, LayoutPlaces::L, 100, 148, 4, 24);
    };
    dv___0 = Label(this, "dv___0", "Library comment:");
    places->Put(dv___0, LayoutPlaces::L, 4, 96, 76, 24);
    Info_Lib_Comment = Edit(this, "Info_Lib_Comment");
    places->Put(Info_Lib_Comment, LayoutPlaces::L, 100, 148, 76, 24);
    Info_Lib_Version = Edit(this, "Info_Lib_Version");
    places->Put(Info_Lib_Version, LayoutPlaces::L, 100, 148, 52, 24);
    Info_Lib_Name = Edit(this, "Info_Lib_Name");
    places->Put(Info_Lib_Name, LayoutPlaces::L, 100, 148, 28, 24);
    Info_Lib_Type = Edit(this, "Info_Lib_Type");
    Info_Lib_Type->setReadOnly(true);
    places->Put(Info_Lib_Type, LayoutPlaces::L, 100, 148, 4, 24);
    // Where the type choice lies over the type box, the choice shows the
    // type: the box under it would show through as a second copy.
    Info_Lib_Type->setVisible(choiceName == nullptr);
    if (choiceName && choiceAfterType)
        addChoice();
    const std::string n0 = "dv___" + std::to_string(firstLabel);
    const std::string n1 = "dv___" + std::to_string(firstLabel + 1);
    const std::string n2 = "dv___" + std::to_string(firstLabel + 2);
    typeLabel = Label(this, n0.c_str(), "Library DevType:");
    places->Put(typeLabel, LayoutPlaces::L, 4, 96, 4, 24);
    nameLabel = Label(this, n1.c_str(), "Library Name:");
    places->Put(nameLabel, LayoutPlaces::L, 4, 96, 28, 24);
    versionLabel = Label(this, n2.c_str(), "Library version:");
    places->Put(versionLabel, LayoutPlaces::L, 4, 96, 52, 24);
    if (choiceName && !choiceAfterType)
        addChoice();
    resize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    // A hidden widget hears of its size only when shown.
    places->Apply();
}

LibMixerPresetLeftC::LibMixerPresetLeftC(QWidget* parent)
    : LibMixerInfoPaneC(parent, "LibMixerPresetLeft", 6, "selectPresetLibType", true), dv___6(typeLabel),
      dv___7(nameLabel), dv___8(versionLabel), selectPresetLibType(typeChoice)
{
}

LibMixerPresetRightC::LibMixerPresetRightC(QWidget* parent)
    : LibMixerInfoPaneC(parent, "LibMixerPresetRight", 5, nullptr, false), dv___5(typeLabel), dv___6(nameLabel),
      dv___7(versionLabel)
{
}

LibMixerSpeakerLeftC::LibMixerSpeakerLeftC(QWidget* parent)
    : LibMixerInfoPaneC(parent, "LibMixerSpeakerLeft", 5, "selectSpeakerLibType", false), dv___5(typeLabel),
      dv___6(nameLabel), dv___7(versionLabel), selectSpeakerLibType(typeChoice)
{
}

LibMixerSpeakerRightC::LibMixerSpeakerRightC(QWidget* parent)
    : LibMixerInfoPaneC(parent, "LibMixerSpeakerRight", 5, nullptr, false), dv___5(typeLabel), dv___6(nameLabel),
      dv___7(versionLabel)
{
}

// --- the device panes -------------------------------------------------------------

LibMixerDevicePaneC::LibMixerDevicePaneC(QWidget* parent, const char* layoutId, const char* choiceName, int choiceWidth,
                                         int devidLeft)
    : QWidget(parent)
{
    setObjectName(layoutId);
    auto* places = new LayoutPlaces(this);
    Info_Dev_IP = Edit(this, "Info_Dev_IP");
    places->Put(Info_Dev_IP, LayoutPlaces::L, 88, 148, 76, 24);
    Info_Dev_Name = Edit(this, "Info_Dev_Name");
    places->Put(Info_Dev_Name, LayoutPlaces::L, 88, 148, 52, 24);
    Info_Dev_Type = Edit(this, "Info_Dev_Type");
    places->Put(Info_Dev_Type, LayoutPlaces::L, 88, 148, 28, 24);
    deviceChoice = DropList(this, choiceName);
    places->Put(deviceChoice, LayoutPlaces::L, 88, choiceWidth, 4, 24);
    dv___4 = Label(this, "dv___4", "Device Type:");
    places->Put(dv___4, LayoutPlaces::L, 4, 76, 28, 24);
    dv___5 = Label(this, "dv___5", "Device Name:");
    places->Put(dv___5, LayoutPlaces::L, 4, 76, 52, 24);
    dv___6 = Label(this, "dv___6", "Device IP:");
    places->Put(dv___6, LayoutPlaces::L, 4, 76, 76, 24);
    dv___7 = Label(this, "dv___7", "Select Device:");
    places->Put(dv___7, LayoutPlaces::L, 4, 76, 4, 24);
    Info_Dev_devid = Edit(this, "Info_Dev_devid");
    places->Put(Info_Dev_devid, LayoutPlaces::L, devidLeft, 68, 76, 24);
    resize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    // A hidden widget hears of its size only when shown.
    places->Apply();
}

LibMixerPresetDeviceRightC::LibMixerPresetDeviceRightC(QWidget* parent)
    : LibMixerDevicePaneC(parent, "LibMixerPresetDeviceRight", "SelectPresetDeviceRight", 212, 304),
      SelectPresetDeviceRight(deviceChoice)
{
}

LibMixerSpeakerDeviceRightC::LibMixerSpeakerDeviceRightC(QWidget* parent)
    : LibMixerDevicePaneC(parent, "LibMixerSpeakerDeviceRight", "SelectSpeakerDeviceRight", 208, 300),
      SelectSpeakerDeviceRight(deviceChoice)
{
}

// --- the rename and help windows --------------------------------------------------

LibMixerPresetRenameC::LibMixerPresetRenameC(QWidget* parent) : QDialog(parent)
{
    setObjectName("LibMixerPresetRename");
    auto* places = new LayoutPlaces(this);
    dv___0 = new StaticFrame(this);
    dv___0->setObjectName("dv___0");
    places->Put(dv___0, LayoutPlaces::L, 16, 328, 16, 76);
    dv___1 = Named(StaticRectangle::Mixer(this), "dv___1");
    places->Put(dv___1, LayoutPlaces::L, 8, 348, 4, 196);
    dv___2 = new StaticText(this, QStringLiteral("Enter a new name for Preset/Speaker below, \n"
                                                 "Name should hold minimum 4 and maximum16 charachters."));
    dv___2->setObjectName("dv___2");
    dv___2->setWordWrap(true);
    places->Put(dv___2, LayoutPlaces::L, 28, 308, 20, 56);
    prsRename = Edit(this, "prsRename");
    places->Put(prsRename, LayoutPlaces::L, 96, 172, 96, 28);
    ok = MixerButton(this, "ok", "Ok");
    places->Put(ok, LayoutPlaces::L, 36, 84, 148, 32);
    cancel = MixerButton(this, "cancel", "Cancel");
    places->Put(cancel, LayoutPlaces::L, 244, 84, 144, 32);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    // A hidden widget hears of its size only when shown.
    places->Apply();
}

LibMixerHelpC::LibMixerHelpC(QWidget* parent) : QDialog(parent)
{
    setObjectName("LibMixerHelp");
    auto* places = new LayoutPlaces(this);
    dv___0 = Named(StaticRectangle::Mixer(this), "dv___0");
    places->Put(dv___0, LayoutPlaces::L, 12, 632, 376, 60);
    closeHelp = MixerButton(this, "closeHelp", "Close");
    places->Put(closeHelp, LayoutPlaces::L, 528, 96, 388, 35);
    dv___2 = Named(StaticRectangle::Mixer(this), "dv___2");
    places->Put(dv___2, LayoutPlaces::L, 12, 632, 4, 376);
    const QString bell(QChar(7));
    dv___3 = Heading(this, "dv___3", bell + QStringLiteral("Auxiliary Library: Right"));
    places->Put(dv___3, LayoutPlaces::L, 32, 592, 232, 24);
    dv___4 = Heading(this, "dv___4", bell + QStringLiteral("Main Library: Left"));
    places->Put(dv___4, LayoutPlaces::L, 32, 592, 52, 24);
    dv___5 = Heading(this, "dv___5", bell + QStringLiteral("Tips"));
    places->Put(dv___5, LayoutPlaces::L, 32, 592, 16, 24);
    dv___6 = Body(this, "dv___6",
                  bell + QStringLiteral("\nAuxiliary Library: Right Side (Preset/Speaker, Library File/Real Device)\n"
                                        "Import: Read help Library from file (DragnDrop Library File)\n"
                                        "Select Device: Read help library from Real Device\n"
                                        "Auxiliary Library (Right) can not be modified or imported\n\n"));
    places->Put(dv___6, LayoutPlaces::L, 32, 592, 260, 100);
    dv___7 =
        Body(this, "dv___7",
             QStringLiteral("\nMain Library: Left Side (Preset/Speaker, Create New/Modify)\n"
                            "Import: Read existing Library from file (Import/DragnDrop) or select Type for empty "
                            "template\n"
                            "Export: Write all or part of Main Library to file (part: selection with Ctrl key more "
                            "than one row)\n"
                            "\n"
                            "Modify Main Library: \n"
                            "  DragnDrop from Aux. to Main (Imported Lib File/Selected Device), Same type as the "
                            "Main Lib\n"
                            "  DragnDrop from Main to Main (same Library)\n"
                            "  DragnDrop file directly (Preset, Device Setting, Speaker)\n\n"));
    places->Put(dv___7, LayoutPlaces::L, 32, 592, 80, 148);
    resize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    // A hidden widget hears of its size only when shown.
    places->Apply();
}
