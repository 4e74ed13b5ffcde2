#pragma once
// The network view's device table as a Qt model. It follows the toolkit-free
// table by row id: after each change Sync() removes the rows that went and
// appends the new ones (the table only ever appends and removes, never
// reorders), so the view's selection and scroll position survive removals.
// Every cell is plain text: texts from the network never reach a rich-text
// renderer.
//
// GUI thread only.

#include "discovery/NetworkDeviceTable.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <vector>

class NetworkDeviceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColId,
        ColIp,
        ColValidity,
        ColName,
        ColDevice,
        ColMac,
        ColPort,
        ColTime,
        ColMaxTime,
        ColMinTime,
        ColTimeout,
        ColSelect,
        ColSignal,
        ColRecv,
        ColStatus,
        ColModule,
        ColSlaveId,
        ColumnCount
    };

    explicit NetworkDeviceModel(NetworkDeviceTable& table, QObject* parent = nullptr);

    // Brings the model in line with the table.
    void Sync();
    // The row id at a model row, or 0.
    int RowIdAt(int row) const;
    int RowOfId(int id) const;
    const DeviceListRow* RowAt(int row) const;
    // Flips a maker's row's Select option; false for a Follower or another maker's row.
    bool ToggleSelect(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    static const char* const Headers[ColumnCount];

private:
    NetworkDeviceTable& table_;
    std::vector<DeviceListRow> rows_;
    QIcon signalIcon_, recvIcon_;
};
