#pragma once
// The status-bar field of both tools that says whether the module is online:
// pure green with "ONLINE", or pure red with "OFFLINE"; black text at the top left.

#include <QWidget>

class OnlineDisplay : public QWidget {
    Q_OBJECT
public:
    explicit OnlineDisplay(QWidget* parent = nullptr);

    void SetOnline(bool online);
    bool IsOnline() const { return online_; }
    QString Text() const { return online_ ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool online_ = false;
};
