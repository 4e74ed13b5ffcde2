#pragma once
// The scale the application's standard font carries. The program sets its
// font to the chosen screen resolution, and every screen's zoom scales its
// objects' fonts by that resolution again: an object therefore takes its
// unzoomed font height from the font it was born with divided by this scale,
// or a screen built at a resolution would scale its captions twice.

class QFont;

// 1 until the program says otherwise; scales not above 0 are ignored.
void SetAppFontScale(double scale);
double AppFontScale();
// The pixel height of the font at zoom 1 (at least 1).
int UnzoomedPixelSize(const QFont& font);
// The pixel height of a font of that unzoomed height at the zoom (at least 1).
int ZoomedPixelSize(int unzoomed, float zoom);
