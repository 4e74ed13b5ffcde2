#pragma once
// Whether a window's texts fit as the user sees them: each label, button,
// check box, radio button, group box title, tab, column header and drop
// list asked whether its text (in the widget's own font) fits the room its
// style leaves it, each pair of visible sibling controls whether they
// overlap, each switch whether it shows one of its choices, each text
// whether it stands out from what it is drawn on, and the group boxes
// whether two carry the same heading. The window is looked at as it is laid out now: show it at its
// initial size first.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace textfit {

// Room a window system's title bar takes from the window's width besides the
// title (its icon and its buttons), as the common desktops draw it.
inline constexpr int kTitleBarChrome = 110;
// The least contrast between a text and what it is drawn on (the common
// rule for body text).
inline constexpr double kLeastContrast = 4.5;
// The fewest characters an entry that takes typed text shows.
inline constexpr int kEntryChars = 6;

// The widget as a failure names it: its class, its object name and the
// names of its parents up to the window.
inline std::string Name(const QWidget& w)
{
    std::string out = w.metaObject()->className();
    if (!w.objectName().isEmpty())
        out += " '" + w.objectName().toStdString() + "'";
    std::string path;
    for (const QWidget* p = w.parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_"))
            path = p->objectName().toStdString() + (path.empty() ? "" : "/") + path;
    return path.empty() ? out : out + " in " + path;
}

// A text as drawn: the mnemonic marks taken out.
inline QString Shown(QString text)
{
    text.replace("&&", QChar(0x1));
    text.remove('&');
    text.replace(QChar(0x1), "&");
    return text;
}

inline int TextWidth(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

struct Finder {
    std::vector<std::string> found;
    void Cut(const QWidget& w, const QString& text, int need, int room, const char* what = "wide")
    {
        found.push_back(Name(w) + " \"" + text.toStdString() + "\": needs " + std::to_string(need) + " px " + what +
                        ", has " + std::to_string(room));
    }

    void Label(const QLabel& l)
    {
        if (l.text().isEmpty() || !l.pixmap().isNull())
            return;
        const QRect room = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
        const int indent = l.indent() > 0 ? l.indent() : 0;
        const bool rich = l.textFormat() == Qt::RichText || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(l.text()));
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l.font());
            doc.setDocumentMargin(0);
            doc.setHtml(l.text());
            if (l.wordWrap()) {
                doc.setTextWidth(room.width() - indent);
                if (doc.size().height() > room.height() + 1)
                    Cut(l, doc.toPlainText(), int(doc.size().height()), room.height(), "high");
            } else if (doc.idealWidth() > room.width() - indent + 1) {
                Cut(l, doc.toPlainText(), int(doc.idealWidth()), room.width() - indent);
            }
            return;
        }
        const QFontMetrics fm(l.font());
        const QString text = Shown(l.text());
        if (l.wordWrap()) {
            const QRect need =
                fm.boundingRect(QRect(0, 0, room.width() - indent, 100000), Qt::TextWordWrap | int(l.alignment()), text);
            if (need.height() > room.height())
                Cut(l, text, need.height(), room.height(), "high");
            if (need.width() > room.width() - indent)
                Cut(l, text, need.width(), room.width() - indent);
            return;
        }
        const int need = TextWidth(fm, text);
        if (need > room.width() - indent)
            Cut(l, text, need, room.width() - indent);
        const int lines = int(text.count('\n')) + 1;
        const int high = fm.height() + (lines - 1) * fm.lineSpacing();
        if (high > room.height())
            Cut(l, text, high, room.height(), "high");
    }

    void Button(const QAbstractButton& b)
    {
        if (b.text().isEmpty())
            return;
        const QString text = Shown(b.text());
        const QFontMetrics fm(b.font());
        const int icon = b.icon().isNull() ? 0 : b.iconSize().width() + 4;
        QRect room;
        if (auto* push = qobject_cast<const QPushButton*>(&b)) {
            QStyleOptionButton opt;
            opt.initFrom(push);
            opt.text = b.text();
            opt.icon = b.icon();
            opt.iconSize = b.iconSize();
            if (push->isFlat())
                opt.features |= QStyleOptionButton::Flat;
            room = b.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &b);
            // The frame the style draws inside the contents as well.
            const int margin = b.style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, &b) / 2;
            room.adjust(margin, 0, -margin, 0);
        } else if (qobject_cast<const QCheckBox*>(&b) || qobject_cast<const QRadioButton*>(&b)) {
            QStyleOptionButton opt;
            opt.initFrom(&b);
            opt.text = b.text();
            opt.icon = b.icon();
            opt.iconSize = b.iconSize();
            const bool check = qobject_cast<const QCheckBox*>(&b) != nullptr;
            room = b.style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                             &opt, &b);
        } else if (auto* tool = qobject_cast<const QToolButton*>(&b)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !b.icon().isNull())
                return;
            if (b.width() < b.sizeHint().width())
                Cut(b, text, b.sizeHint().width(), b.width());
            return;
        } else {
            return;
        }
        const int need = TextWidth(fm, text) + icon;
        if (need > room.width())
            Cut(b, text, need, room.width());
        const int lines = int(text.count('\n')) + 1;
        const int high = fm.height() + (lines - 1) * fm.lineSpacing();
        if (high > room.height())
            Cut(b, text, high, room.height(), "high");
    }

    void GroupTitle(const QGroupBox& g)
    {
        if (g.title().isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(&g);
        opt.text = g.title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g.isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        opt.textAlignment = g.alignment();
        // The style may draw the title in another weight than the box's font:
        // the room it gives the label is the measure.
        const QRect label = g.style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, &g);
        const QString text = Shown(g.title());
        const int need = std::max(QFontMetrics(g.font()).horizontalAdvance(text), label.width());
        const int room = g.width() - std::max(0, label.left()) - 2;
        if (need > room)
            Cut(g, text, need, room);
    }

    void Tabs(const QTabBar& bar)
    {
        const QFontMetrics fm(bar.font());
        const int pad = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
        for (int i = 0; i < bar.count(); ++i) {
            if (!bar.isTabVisible(i))
                continue;
            const QString text = Shown(bar.tabText(i));
            const QRect r = bar.tabRect(i);
            const int icon = bar.tabIcon(i).isNull() ? 0 : bar.iconSize().width() + 4;
            const int need = fm.horizontalAdvance(text) + icon + pad;
            if (need > r.width())
                Cut(bar, text, need, r.width());
            else if (r.right() >= bar.width() + 1 || r.left() < 0)
                Cut(bar, text, r.right() + 1, bar.width(), "to the right");
        }
    }

    void Header(const QHeaderView& h)
    {
        if (!h.model())
            return;
        const Qt::Orientation o = h.orientation();
        if (o != Qt::Horizontal)
            return;
        for (int i = 0; i < h.count(); ++i) {
            if (h.isSectionHidden(i))
                continue;
            const QString text = h.model()->headerData(i, o, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const int need = h.sectionSizeHint(i);
            const int room = h.sectionSize(i);
            if (need > room)
                Cut(h, text, need, room);
        }
    }

    void DropList(const QComboBox& box)
    {
        if (box.isEditable() || box.currentText().isEmpty())
            return;
        QStyleOptionComboBox opt;
        opt.initFrom(&box);
        opt.editable = false;
        opt.currentText = box.currentText();
        const QRect room = box.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &box);
        const int icon = box.itemIcon(box.currentIndex()).isNull() ? 0 : box.iconSize().width() + 4;
        const QFontMetrics fm(box.font());
        const int need = fm.horizontalAdvance(box.currentText()) + icon;
        if (need > room.width())
            Cut(box, box.currentText(), need, room.width());
        // A font taller than the box's field loses the text's top and bottom.
        if (fm.height() > room.height())
            Cut(box, box.currentText(), fm.height(), room.height(), "high");
    }

    void Spin(const QAbstractSpinBox& s)
    {
        QString widest;
        if (auto* i = qobject_cast<const QSpinBox*>(&s))
            widest = i->prefix() + QString::number(i->maximum()) + i->suffix();
        else if (auto* d = qobject_cast<const QDoubleSpinBox*>(&s))
            widest = d->prefix() + d->textFromValue(d->maximum()) + d->suffix();
        else
            return;
        QStyleOptionSpinBox opt;
        opt.initFrom(&s);
        opt.frame = s.hasFrame();
        opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
        if (s.buttonSymbols() != QAbstractSpinBox::NoButtons)
            opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        opt.buttonSymbols = s.buttonSymbols();
        const QRect room = s.style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, &s);
        // The entry inside draws its text with a margin of its own.
        const int need = QFontMetrics(s.font()).horizontalAdvance(widest) + 4;
        if (need > room.width())
            Cut(s, widest, need, room.width());
    }

    // The cells of a list, tree or table a user reads: a text the view
    // shortens ("Name…") is cut.
    void Cells(const QAbstractItemView& v)
    {
        const QAbstractItemModel* m = v.model();
        if (!m || qobject_cast<const QHeaderView*>(&v))
            return;
        const QFontMetrics fm(v.font());
        const int margin = 2 * (v.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &v) + 1);
        const int rows = std::min(m->rowCount(), 200);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                const QRect cell = v.visualRect(i);
                if (cell.isEmpty() || v.indexWidget(i))
                    continue;
                const QString text = i.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                const bool icon = !i.data(Qt::DecorationRole).isNull();
                const bool check = i.data(Qt::CheckStateRole).isValid();
                const int need = TextWidth(fm, text) + margin + (icon ? v.iconSize().width() + 4 : 0) +
                                 (check ? v.style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4 : 0);
                // A value longer than half the list (a list of numbers) is
                // read in its cell's editor; a name or a number shows whole.
                if (need > cell.width() && need <= v.viewport()->width() / 2)
                    Cut(v, text, need, cell.width());
            }
    }

    void Entry(const QLineEdit& e)
    {
        // A spin box's or drop list's entry is measured as that control.
        if (e.isReadOnly() || e.maxLength() < kEntryChars || qobject_cast<const QAbstractSpinBox*>(e.parentWidget()) ||
            qobject_cast<const QComboBox*>(e.parentWidget()))
            return;
        const QFontMetrics fm(e.font());
        const int need = fm.horizontalAdvance(QString(kEntryChars, QChar('0')));
        const QRect room = e.contentsRect().marginsRemoved(e.textMargins());
        // The frame the style draws inside the contents rectangle.
        const int frame = e.hasFrame() ? 2 * e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &e) : 0;
        if (need > room.width() - frame)
            Cut(e, "(entry)", need, room.width() - frame);
    }

    // The controls a user reads or uses: they must not cover one another.
    static bool IsControl(const QWidget& w)
    {
        return qobject_cast<const QLabel*>(&w) || qobject_cast<const QAbstractButton*>(&w) ||
               qobject_cast<const QComboBox*>(&w) || qobject_cast<const QLineEdit*>(&w) ||
               qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QGroupBox*>(&w) ||
               qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QTabWidget*>(&w) ||
               qobject_cast<const QSlider*>(&w) || qobject_cast<const QProgressBar*>(&w);
    }

    void Overlaps(const QWidget& parent, const QWidget& window)
    {
        // The parts of a scroll area, a spin box or a drop list are the
        // control's own.
        if (qobject_cast<const QAbstractScrollArea*>(&parent) || qobject_cast<const QAbstractSpinBox*>(&parent) ||
            qobject_cast<const QComboBox*>(&parent))
            return;
        std::vector<const QWidget*> kids;
        for (QObject* o : parent.children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(&window) && IsControl(*w) &&
                                                     !w->geometry().isEmpty())
                kids.push_back(w);
        // A button standing half on a frame drawn behind it (a plain
        // widget among its siblings: a box, a divider) sits on its edge.
        for (QObject* o : parent.children()) {
            auto* frame = qobject_cast<QWidget*>(o);
            if (!frame || frame->isWindow() || !frame->isVisibleTo(&window) || IsControl(*frame) ||
                frame->geometry().isEmpty() || frame->metaObject() == &QWidget::staticMetaObject)
                continue;
            for (const QWidget* k : kids) {
                if (!qobject_cast<const QPushButton*>(k))
                    continue;
                const QRect f = frame->geometry(), b = k->geometry();
                if (f.intersects(b) && !f.contains(b) && !b.contains(f))
                    found.push_back(Name(*k) + " \"" + Shown(static_cast<const QPushButton*>(k)->text()).toStdString() +
                                    "\" crosses the edge of " + Name(*frame));
            }
        }
        for (std::size_t i = 0; i < kids.size(); ++i)
            for (std::size_t j = i + 1; j < kids.size(); ++j) {
                const QRect common = kids[i]->geometry() & kids[j]->geometry();
                if (common.width() > 1 && common.height() > 1)
                    found.push_back(Name(*kids[i]) + " and " + Name(*kids[j]) + " overlap (" +
                                    std::to_string(common.width()) + "x" + std::to_string(common.height()) + " px)");
            }
    }

    // A switch (radio buttons side by side) shows which of its choices holds.
    void Switch(const QWidget& parent, const QWidget& window)
    {
        std::vector<const QRadioButton*> options;
        bool on = false;
        for (QObject* o : parent.children())
            if (auto* r = qobject_cast<QRadioButton*>(o); r && r->isVisibleTo(&window)) {
                options.push_back(r);
                on = on || r->isChecked();
            }
        if (options.size() >= 2 && !on)
            found.push_back("the switch of " + Name(*options.front()) + " \"" + options.front()->text().toStdString() +
                            "\" ... shows none of its " + std::to_string(options.size()) + " choices");
    }

    // Relative luminance of a colour (sRGB), and the contrast of two.
    static double Luminance(const QColor& c)
    {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    }
    static double Contrast(const QColor& a, const QColor& b)
    {
        const double x = Luminance(a), y = Luminance(b);
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    }

    // A text is read against what lies under it: the colour the widget
    // draws its text in against the commonest colour of its place in the
    // window's picture (a switched-off option included: the user still
    // reads what it would do).
    void Readable(const QWidget& w, const QString& text, const QImage& shot, const QWidget& window)
    {
        if (shot.isNull() || text.isEmpty())
            return;
        const QColor ink = w.palette().color(w.isEnabled() ? QPalette::Active : QPalette::Disabled, w.foregroundRole());
        const QRect at = QRect(w.mapTo(&window, QPoint(0, 0)), w.size()) & shot.rect();
        if (at.isEmpty())
            return;
        std::map<QRgb, int> count;
        for (int y = at.top(); y <= at.bottom(); y += 2)
            for (int x = at.left(); x <= at.right(); x += 2)
                ++count[shot.pixel(x, y) & 0xFFFFFF];
        QRgb ground = 0;
        int most = -1;
        for (const auto& [rgb, n] : count)
            if (n > most) {
                most = n;
                ground = rgb;
            }
        const double c = Contrast(ink, QColor(ground));
        if (c < kLeastContrast)
            found.push_back(Name(w) + " \"" + Shown(text).toStdString() + "\": " + ink.name().toStdString() + " on " +
                            QColor(ground).name().toStdString() + " reads at a contrast of " +
                            std::to_string(c).substr(0, 4) + ", needs " + std::to_string(kLeastContrast).substr(0, 3));
    }

    // Headings of one window name different things: two boxes titled alike
    // leave the user guessing which is which.
    void Headings(const std::vector<const QWidget*>& all)
    {
        std::vector<QString> seen;
        for (const QWidget* w : all)
            if (auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty()) {
                const QString t = Shown(g->title());
                if (std::find(seen.begin(), seen.end(), t) != seen.end())
                    found.push_back("two headings read \"" + t.toStdString() + "\" (" + Name(*g) + ")");
                else
                    seen.push_back(t);
            }
    }

    void Title(const QWidget& window)
    {
        // A window without a title of its own shows the program's name there.
        const QString title =
            window.windowTitle().isEmpty() ? QCoreApplication::applicationName() : window.windowTitle();
        if (title.isEmpty())
            return;
        QFont f = QApplication::font("QMdiSubWindowTitleBar");
        f.setBold(true);
        const int need = QFontMetrics(f).horizontalAdvance(title) + kTitleBarChrome;
        if (need > window.width())
            found.push_back("the window's title \"" + title.toStdString() + "\": needs " + std::to_string(need) +
                            " px wide with the title bar's buttons, has " + std::to_string(window.width()));
    }
};

// What does not fit in window (as it is laid out now), one line each:
// widget, text and the room it needs against the room it has.
// skip: parts of the window another check looks at (a widget for which it
// holds is left out with everything inside it).
inline std::vector<std::string> Problems(const QWidget& window,
                                         const std::function<bool(const QWidget&)>& skip = {})
{
    Finder f;
    f.Title(window);
    auto skipped = [&](const QWidget* w) {
        for (; skip && w && w != &window; w = w->parentWidget())
            if (skip(*w))
                return true;
        return false;
    };
    std::vector<const QWidget*> all{&window};
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisibleTo(&window) && w->window() == &window && !skipped(w))
            all.push_back(w);
    // The window's picture, for what lies under each text.
    const QImage shot = const_cast<QWidget&>(window).grab().toImage();
    for (const QWidget* w : all) {
        // Only what the user can see: a widget scrolled away or of zero size shows nothing.
        if (w->width() <= 0 || w->height() <= 0)
            continue;
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            f.Label(*l);
            if (l->pixmap().isNull() && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text()))
                f.Readable(*l, l->text(), shot, window);
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            f.Button(*b);
            if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
                f.Readable(*b, b->text(), shot, window);
        } else if (auto* g = qobject_cast<const QGroupBox*>(w))
            f.GroupTitle(*g);
        else if (auto* t = qobject_cast<const QTabBar*>(w))
            f.Tabs(*t);
        else if (auto* h = qobject_cast<const QHeaderView*>(w))
            f.Header(*h);
        else if (auto* c = qobject_cast<const QComboBox*>(w))
            f.DropList(*c);
        else if (auto* e = qobject_cast<const QLineEdit*>(w))
            f.Entry(*e);
        else if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
            f.Spin(*s);
        else if (auto* v = qobject_cast<const QAbstractItemView*>(w))
            f.Cells(*v);
        f.Overlaps(*w, window);
        f.Switch(*w, window);
    }
    f.Headings(all);
    return f.found;
}

} // namespace textfit
