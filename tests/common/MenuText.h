#pragma once
// The words a menu entry shows: its text without the Alt-letter marker
// ("&Export System" shows "Export System"; "&&" shows one ampersand).

#include <QAction>
#include <QString>

#include <string>

inline QString ShownText(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

inline std::string MenuText(const QAction* a)
{
    return ShownText(a->text()).toStdString();
}
