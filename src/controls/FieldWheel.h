#pragma once
// The mouse wheel over a control surface scrolls it. A field (a number, a
// list, a knob or slider, a multi-state button) changes by the wheel only
// while it has the keyboard focus: the fields that pass under the pointer
// while a page scrolls keep their values and send nothing. Without the focus
// the wheel event goes to the scroll area the field lies in (the page
// scrolls), or is left to the parents. GUI thread only.

class QWheelEvent;
class QWidget;

// True when the field has the focus and may take the event; otherwise the
// event has gone to the enclosing scroll area (accepted when that scrolled,
// ignored otherwise) and the caller returns.
bool FieldTakesWheel(QWidget& field, QWheelEvent& e);
// The same rule for a toolkit control the program does not derive a class
// from (the unit list beside a field): an event filter installed on it.
void KeepWheelForFocus(QWidget& field);
