#pragma once
// Qt's own file chooser lays out its detail columns at fixed widths, so a
// file's size, type and date come out cut ("HT...nt", "305...KiB"). Every
// chooser of the programs that uses Qt's dialog passes it here once its
// options are set. GUI thread only.

class QFileDialog;

// The size, type and date columns take the width of their texts; the name
// keeps Qt's width, and the list scrolls sideways when the whole is wider.
void ShowWholeColumns(QFileDialog& dialog);
