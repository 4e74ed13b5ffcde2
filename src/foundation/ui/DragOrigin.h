#pragma once
// Drags between the program's own views carry ids (a device's, a group's),
// which mean something only in the process that made them: a drop of such
// data from another program (or another instance of this one) would name
// whatever has that id here. The drag data carries a token that is random
// per process; a view takes ids only from data that carries its own.

class QMimeData;

namespace DragOrigin {

// Marks the data as made by this process.
void Mark(QMimeData& clip);
// The data carries this process's mark.
bool IsOwn(const QMimeData& clip);

} // namespace DragOrigin
