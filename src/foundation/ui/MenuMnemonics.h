#pragma once
// Alt-letter access to the program's menus: each entry of a menu (and each
// title of the menu bar) gets a letter marked with '&', unique within its
// menu, without changing the words shown.

#include <QString>
#include <QStringList>

class QMenu;
class QMenuBar;

// The texts with one unique mnemonic each, in order. A text that already
// carries a marker keeps it (and its letter counts as taken); an empty text
// (separators) stays empty; a text with no free letter or digit stays as it
// is. "&&" is a literal ampersand, never a marker.
QStringList WithMnemonics(const QStringList& texts);

// Marks the entries of menu, and of the submenus it already holds.
void GiveMnemonics(QMenu& menu);
// Marks the titles of the bar.
void GiveMnemonics(QMenuBar& bar);

// A text from outside (a user's name for something) as a menu entry shows
// it: an ampersand in it is a character, not a marker.
QString LiteralMenuText(const QString& text);
