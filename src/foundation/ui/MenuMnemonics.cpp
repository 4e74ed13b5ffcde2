#include "foundation/ui/MenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <set>

namespace {

// The letter a text marks, or a null character.
QChar MarkedLetter(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Where the marker goes: the positions worth trying, best first. A number
// at the end comes first ("Load System 3" is reached by 3, so a row of them
// takes their own digits), then the first letter of each word, then any
// letter or digit.
std::vector<qsizetype> Candidates(const QString& text)
{
    std::vector<qsizetype> out;
    qsizetype last = text.size();
    while (last > 0 && text[last - 1].isDigit())
        --last;
    if (last < text.size() && (last == 0 || text[last - 1].isSpace()))
        out.push_back(last);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber() && (i == 0 || !text[i - 1].isLetterOrNumber()))
            out.push_back(i);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber())
            out.push_back(i);
    return out;
}

void MarkActions(const QList<QAction*>& actions, const std::function<void(QAction*)>& each)
{
    QStringList texts;
    for (QAction* a : actions)
        texts.push_back(a->isSeparator() ? QString() : a->text());
    const QStringList marked = WithMnemonics(texts);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        if (!a->isSeparator() && a->text() != marked[i])
            a->setText(marked[i]);
        if (each)
            each(a);
    }
}

} // namespace

QStringList WithMnemonics(const QStringList& texts)
{
    std::set<QChar> taken;
    for (const QString& t : texts)
        if (const QChar c = MarkedLetter(t); !c.isNull())
            taken.insert(c);
    QStringList out = texts;
    for (QString& t : out) {
        if (t.isEmpty() || !MarkedLetter(t).isNull())
            continue;
        for (qsizetype at : Candidates(t)) {
            const QChar c = t[at].toLower();
            if (taken.count(c))
                continue;
            taken.insert(c);
            t.insert(at, '&');
            break;
        }
    }
    return out;
}

void GiveMnemonics(QMenu& menu)
{
    MarkActions(menu.actions(), [](QAction* a) {
        if (QMenu* sub = a->menu(); sub && !sub->isEmpty())
            GiveMnemonics(*sub);
    });
}

void GiveMnemonics(QMenuBar& bar)
{
    MarkActions(bar.actions(), nullptr);
}

QString LiteralMenuText(const QString& text)
{
    QString out = text;
    return out.replace('&', QStringLiteral("&&"));
}
