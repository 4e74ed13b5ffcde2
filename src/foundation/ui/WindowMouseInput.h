#pragma once
// Recognises the mouse input (presses, releases, double clicks, wheel) that
// an application-wide event filter sees going to one window's widgets, for
// the windows that drop such input while a long operation runs.

class QEvent;
class QObject;
class QWidget;

bool IsMouseInputToWindow(QObject* target, QEvent* e, const QWidget* window);
