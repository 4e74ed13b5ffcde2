#pragma once
// The property interface of every device-view object: what the property
// window reads and writes, and which of its rows an object offers.

#include "deviceview/PropertyEntry.h"

#include <QColor>
#include <QString>

#include <vector>


class PropertiesC {
public:
    virtual ~PropertiesC() = default;

    virtual void SetName(const QString& name) { (void)name; }
    virtual QString GetName() const { return {}; }
    virtual int GetTextSize() const { return 12; }
    virtual void SetTextSize(int size) { (void)size; }
    virtual int GetFrameSize() const { return 1; }
    virtual void SetFrameSize(int size) { (void)size; }
    virtual QColor GetTextColor() const { return QColor(0, 0, 0); }
    virtual void SetTextColor(const QColor& c) { (void)c; }
    virtual QColor GetBackColor() const { return QColor(128, 128, 128); }
    virtual void SetBackColor(const QColor& c) { (void)c; }
    virtual QColor GetFrameColor() const { return QColor(128, 128, 128); }
    virtual void SetFrameColor(const QColor& c) { (void)c; }
    // false when the file was refused (the object then stays as it was).
    virtual bool SetFilename(const QString& name)
    {
        (void)name;
        return true;
    }
    virtual QString GetFilename() const { return {}; }
    virtual void ClearGroup(int ask) { (void)ask; }
    virtual bool IsShowName() const { return showName; }
    virtual void SetShowName(bool on) { showName = on; }
    virtual void Signal() {}
    virtual QString GetTypeName() const { return {}; }
    virtual int GetDeviceType() const { return -1; }

    // The entry index, keyed by kind, in registration order. Adding a kind
    // that is listed already replaces its flags and keeps its place.
    void AddEntry(int kind, int flags);
    const PropertyEntry* FindEntry(int kind) const;
    const std::vector<PropertyEntry>& Entries() const { return entries; }

private:
    std::vector<PropertyEntry> entries;
    bool showName = false;
};
