#include "discovery/ui/NetworkDeviceModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QStyle>

#include <unordered_set>

const char* const NetworkDeviceModel::Headers[ColumnCount] = {
    "#",       "IP",     "IP Validity", "Name", "Device",           "Mac",    "Port",   "Time", "Max Time", "Min Time",
    "Timeout", "Select", "Signal",      "Recv", "IP Change Status", "Module", "SlaveID"};

namespace {

QColor ToQColor(const RowColour& c)
{
    return QColor(c.r, c.g, c.b);
}

} // namespace

NetworkDeviceModel::NetworkDeviceModel(NetworkDeviceTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table)
{
    signalIcon_ = QApplication::style()->standardIcon(QStyle::SP_MediaVolume);
    recvIcon_ = QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
}

void NetworkDeviceModel::Sync()
{
    std::vector<DeviceListRow> fresh = table_.Rows();
    std::unordered_set<int> keep;
    keep.reserve(fresh.size() * 2);
    for (const DeviceListRow& r : fresh)
        keep.insert(r.id);
    // Removals from the end, one contiguous run at a time.
    for (int i = static_cast<int>(rows_.size()) - 1; i >= 0;) {
        if (keep.count(rows_[static_cast<std::size_t>(i)].id)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !keep.count(rows_[static_cast<std::size_t>(first - 1)].id))
            --first;
        beginRemoveRows({}, first, i);
        rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }
    // The survivors are the table's first rows, in the same order; the rest are new.
    if (fresh.size() > rows_.size()) {
        const int from = static_cast<int>(rows_.size());
        beginInsertRows({}, from, static_cast<int>(fresh.size()) - 1);
        rows_ = std::move(fresh);
        endInsertRows();
    } else {
        rows_ = std::move(fresh);
    }
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, ColumnCount - 1));
}

int NetworkDeviceModel::RowIdAt(int row) const
{
    const DeviceListRow* r = RowAt(row);
    return r ? r->id : 0;
}

int NetworkDeviceModel::RowOfId(int id) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

const DeviceListRow* NetworkDeviceModel::RowAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

int NetworkDeviceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int NetworkDeviceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NetworkDeviceModel::data(const QModelIndex& index, int role) const
{
    const DeviceListRow* r = RowAt(index.row());
    if (!r)
        return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case ColId:
            return r->id;
        case ColIp:
            return QString::fromStdString(r->ip);
        case ColValidity:
            return QString::fromStdString(r->validity);
        case ColName:
            return QString::fromStdString(r->name);
        case ColDevice:
            return QString::fromStdString(r->maker);
        case ColMac:
            return QString::fromStdString(r->mac);
        case ColPort:
            return r->port;
        case ColTime:
            return r->time;
        case ColMaxTime:
            return r->maxTime;
        case ColMinTime:
            return r->minTime;
        case ColTimeout:
            return r->timeout;
        case ColStatus:
            return QString::fromStdString(r->status);
        case ColModule:
            return r->makerRow ? QVariant(QString::fromStdString(r->module)) : QVariant();
        case ColSlaveId:
            return r->makerRow ? QVariant(r->slaveId) : QVariant();
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (c == ColSelect && r->makerRow)
            return r->selected ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (c == ColValidity && !r->validity.empty())
            return QBrush(Qt::white);
        return QBrush(ToQColor(r->colour));
    case Qt::BackgroundRole:
        if (c == ColValidity && !r->validity.empty())
            return QBrush(ToQColor(r->validity == "Valid" ? NetworkDeviceTable::VALID_COLOUR
                                                          : NetworkDeviceTable::INVALID_COLOUR));
        return {};
    case Qt::DecorationRole:
        if (r->makerRow && c == ColSignal)
            return signalIcon_;
        if (r->makerRow && c == ColRecv)
            return recvIcon_;
        return {};
    case Qt::ToolTipRole:
        // Fixed texts only: a tool tip may be read as rich text.
        if (r->makerRow && c == ColSelect)
            return QStringLiteral("Select for Expert IP change");
        if (r->makerRow && c == ColSignal)
            return QStringLiteral("Click to Notify on Device");
        if (r->makerRow && c == ColRecv)
            return QStringLiteral("Rotate Encoder on Device");
        return {};
    case Qt::TextAlignmentRole:
        return c == ColName || c == ColStatus ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant NetworkDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(Headers[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags NetworkDeviceModel::flags(const QModelIndex& index) const
{
    const DeviceListRow* r = RowAt(index.row());
    if (!r)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The option is toggled by a click anywhere in its cell (ToggleSelect),
    // not only on the small indicator, so the item itself is not checkable.
    if (index.column() == ColSelect && r->makerRow && !r->selectEnabled)
        f &= ~Qt::ItemIsEnabled;
    return f;
}

bool NetworkDeviceModel::ToggleSelect(int row)
{
    const DeviceListRow* r = RowAt(row);
    if (!r || !r->makerRow)
        return false;
    return setData(index(row, ColSelect), r->selected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool NetworkDeviceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const DeviceListRow* r = RowAt(index.row());
    if (!r || role != Qt::CheckStateRole || index.column() != ColSelect)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    if (!table_.SetSelected(r->id, on))
        return false;
    rows_[static_cast<std::size_t>(index.row())].selected = on;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}
