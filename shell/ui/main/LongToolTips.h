#pragma once
#include <QObject>

// Keeps hints on screen for a minute (the platform default hides them after a few seconds),
// so that the longer section-button hints can be read.
class LongToolTips : public QObject
{
    Q_OBJECT
public:
    static constexpr int DisplayMs = 60000;
    explicit LongToolTips(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
