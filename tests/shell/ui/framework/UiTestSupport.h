#pragma once
// Shared by the tests of the frame and grid framework: a main-window stand-in that records what
// the framework asks of it, and an answerer for the modal message boxes a test provokes.
#include "shell/ProcessState.h"
#include "shell/ui/ShellHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>

class RecordingShellHost : public ShellHost
{
public:
    RecordingShellHost() { ShellHost::setInstance(this); }
    ~RecordingShellHost() override { ShellHost::setInstance(nullptr); }

    void setStatusText(int panel, const QString& text) override { status[panel] = text; }
    QString statusText(int panel) const override { return status[panel]; }
    void setCaptionForFrame(int frameId) override { captions << frameId; }
    void bindEditSlot(int, QAction*, bool) override {}
    void showEditMenu(bool) override {}
    void setViewMenuCommands(const QList<QAction*>&) override {}
    void hideSectionMenus() override { ++hideMenusCalls; }
    int activeFrameId() const override { return activeFrame; }
    QWidget* window() override { return nullptr; }

    QString status[3];
    QList<int> captions;
    int hideMenusCalls = 0;
    int activeFrame = 99;
};

// Answers every message box shown while it lives: records its text, icon and whether the
// dialog-up flag was raised, then presses the chosen button.
class MessageBoxAnswerer : public QObject
{
public:
    struct Seen
    {
        QString text;
        QMessageBox::Icon icon;
        bool dialogUp;
    };

    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer)
    {
        qApp->installEventFilter(this);
    }
    ~MessageBoxAnswerer() override { qApp->removeEventFilter(this); }

    QList<Seen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            seen.append(Seen{box->text(), box->icon(), ProcessState::instance().dialogUp()});
            QPointer<QMessageBox> target(box);
            const QMessageBox::StandardButton answer = answer_;
            QMetaObject::invokeMethod(
                this,
                [target, answer] {
                    if (!target)
                        return;
                    if (QAbstractButton* button = target->button(answer))
                        button->click();
                    else
                        target->reject();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMessageBox::StandardButton answer_;
};
