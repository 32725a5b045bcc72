#pragma once
#include <QObject>
#include <QString>

class QTimer;

// A password put on the clipboard is taken off again after a while (30 seconds), unless the
// clipboard changed meanwhile: then it holds something else the user copied, which stays.
class PasswordClipboard : public QObject
{
    Q_OBJECT
public:
    static PasswordClipboard& instance();
    explicit PasswordClipboard(int clearAfterMs = 30000, QObject* parent = nullptr);

    void copy(const QString& secret);
    bool pending() const;

private:
    void clearIfUnchanged();

    QTimer* timer_ = nullptr;
    QString copied_;
};
