#pragma once
// The GUI's side of NumberText: numbers a user types into a field. The
// program shows every number with the dot; a user whose desktop writes a
// decimal comma (German, French, Dutch, ...) types the comma by habit, so a
// field takes it as the point too, and only then: under an English locale
// "1,5" is no number a user means as one and a half.

#include <QString>

#include <optional>

class QObject;
class QValidator;

namespace TypedNumber {

// True when the user's locale, which the toolkit has made the C library's at
// start-up, writes the decimal comma.
bool CommaIsDecimalPoint();

// The typed text in the dot form: each comma made a point when the user's
// locale writes the decimal comma; the text unchanged otherwise.
QString Normalised(const QString& typed);

// The typed text as one number (blanks around it allowed), read as Normalised
// says; nothing when it is none.
std::optional<double> Scan(const QString& typed);

// A validator for a line edit that takes what Scan reads, and the beginnings
// of it while typing ("", "-", "1.", "1e").
QValidator* NewValidator(QObject* parent);

// Makes English (United States) the toolkit's default for what the program
// formats through it, whatever the user's desktop says.
void UseProgramLocale();

} // namespace TypedNumber
