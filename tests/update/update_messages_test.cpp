// The manual check in the window program's own message boxes and wait window: the boxes the user
// sees, in order, with the dialog-up flag raised while they are shown.
#include "UpdateSiteFixture.h"

#include "shell/ProcessState.h"
#include "update/ui/UpdateFlow.h"
#include "update/ui/UpdateTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>

namespace {

// Answers every message box as it shows and notes what it said.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) { qApp->installEventFilter(this); }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }

    struct Seen
    {
        QString text;
        QMessageBox::Icon icon;
        bool dialogUp;
    };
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
                        target->accept();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QMessageBox::StandardButton answer_;
};

class UpdateMessagesTest : public UpdateSiteFixture
{
protected:
    UpdateFlow programFlow()
    {
        const UpdateConfig c = config();
        return UpdateFlow([c] { return c; }, UpdateFlow::Prompts::programDefaults());
    }
};

TEST_F(UpdateMessagesTest, UpToDateIsAnInformationBox)
{
    site.put(QStringLiteral("/update/update.ini"), "[Update]\r\nVersion=1.0.0\r\n");
    BoxAnswerer answers(QMessageBox::Ok);
    UpdateFlow flow = programFlow();
    flow.manualCheck();
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].text.toStdString(), UpdateTexts::UpToDate);
    EXPECT_EQ(answers.seen[0].icon, QMessageBox::Information);
    EXPECT_TRUE(answers.seen[0].dialogUp);
    EXPECT_FALSE(ProcessState::instance().dialogUp()) << "the wait window and the box are gone";
}

TEST_F(UpdateMessagesTest, NoToTheNewVersionQuestionLeavesTheProgram)
{
    publishRelease();
    BoxAnswerer answers(QMessageBox::No);
    UpdateFlow flow = programFlow();
    flow.manualCheck();
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].text.toStdString(), UpdateTexts::NewVersion);
    EXPECT_EQ(answers.seen[0].icon, QMessageBox::Question);
    EXPECT_EQ(runProgram(), "Tallicor 1.0.0");
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}

} // namespace
