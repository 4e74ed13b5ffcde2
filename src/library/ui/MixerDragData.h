#pragma once
// Rows dragged between the library mixer's slot lists travel as a text of a
// MIME type of their own: a token of this process, the source list's drag id
// and the row numbers, never an address. A drop whose token is not this
// process's comes from another program and is not taken as rows, and a drag
// whose source widget is known must be the list its id names.

#include "library/LibraryMixer.h"

class QMimeData;
class QObject;

class MixerDragData {
public:
    static constexpr const char* MimeType = "application/x-veltano-mixer-rows";

    // The data of a drag of these rows.
    static QMimeData* Make(const MixerDrag& drag);
    // The rows the data carries when it is a drag of this process.
    static std::optional<MixerDrag> Rows(const QMimeData& data);
    // What a drop carries: rows of this process's lists (`source`: the drag's
    // source object when known), else the local files in the order of the
    // drop, else nothing.
    static MixerDrop DropOf(const QMimeData& data, const QObject* source);
};
