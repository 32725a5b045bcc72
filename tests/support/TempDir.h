#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh folder per test, removed afterwards.
class TempDir
{
public:
    TempDir() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};
