// An exception escaping an event handler reaches the default error box and the program goes on,
// instead of ending in std::terminate. This process's application object is the program's own.
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/ProgramApplication.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"
#include "store/db/FirebirdClient.h"

#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A control whose handler fails as a section's might.
class FailingControl : public QObject
{
public:
    // The failure that the current case runs inside the handler.
    std::function<void()> fail;
    // Counts the User events that reached the handler, so the test can show it ran exactly once
    // even when it throws.
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        // Any other event type goes to QObject, so only the posted User event runs the failure.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counted before fail() runs, so the count holds even when fail throws.
        ++handled;
        fail();
        // Reached only when fail returns normally.
        return true;
    }
};

// Delivers one event to the control and returns the texts of the boxes it led to, each answered.
QStringList boxesWhileHandling(FailingControl& control)
{
    QStringList texts;
    // A zero-interval timer fires inside the message box's own modal loop. Each tick reads the
    // active QMessageBox's text and accepts the box, so a box never blocks the test.
    QTimer answer;
    answer.setInterval(0);
    // The timer is the context object, so this connection ends when the timer goes out of scope at
    // return.
    QObject::connect(&answer, &QTimer::timeout, &answer, [&texts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
    answer.start();
    // Posted and then processed, the event is delivered through the application object, which the
    // tests here rely on to catch what the handler throws.
    QCoreApplication::postEvent(&control, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    // An empty list means the handling showed no box.
    return texts;
}

class TApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sends database error messages to ShowErrorMessage and passes on whether each one is
        // fatal.
        DatabaseErrorHandler::setMessageSink([](const QString& text, bool fatal) { ShowErrorMessage(text, fatal); });
        // Records exit requests instead of ending the process, so a fatal error can be checked.
        // TearDown puts the default back with an empty function.
        SetProcessExitFunction([this](int code) { ended << code; });
    }
    void TearDown() override { SetProcessExitFunction({}); }

    // Exit codes requested during one test; an empty list means the run was never ended.
    QList<int> ended;
};

TEST_F(TApplicationTest, AnErrorEscapingAnEventHandlerIsShownAndTheProgramGoesOn)
{
    struct Case
    {
        const char* name;
        std::function<void()> fail;
        QStringList shown;
    };
    // Each case has a name, what it throws and the box texts expected. SilentAbort shows no box,
    // and a thrown non-exception value gets a generic text.
    const Case cases[] = {
        {"an error of the program", [] { throw std::runtime_error("The file is locked."); },
         {QStringLiteral("The file is locked.")}},
        {"a database error nobody handled",
         [] { throw DbError(335544569, -104, {335544569}, QStringLiteral("Dynamic SQL Error")); },
         {QStringLiteral("Dynamic SQL Error")}},
        {"a refusal with a fixed message",
         [] {
             // This user exception with this message shows a fixed text from DatabaseErrorPolicy
             // rather than the server's message.
             throw DbError(DbError::UserException, -836, {DbError::UserException},
                           QStringLiteral("exception 1 ACCOUNT_NUMBER_LIMIT"));
         },
         {TextForDrawing(DatabaseErrorPolicy::AccountLimit)}},
        {"an operation abandoned silently", [] { throw SilentAbort(); }, {}},
        {"anything else", [] { throw 42; }, {QStringLiteral("An unexpected error occurred.")}},
    };
    for (const Case& c : cases) {
        // A new control for each case, so handled starts at 0 every time.
        FailingControl control;
        control.fail = c.fail;
        EXPECT_EQ(boxesWhileHandling(control), c.shown) << c.name;
        EXPECT_EQ(control.handled, 1) << c.name;
    }
    EXPECT_TRUE(ended.isEmpty()) << "none of these ends the program";

    // Still running: the next event is handled as usual.
    FailingControl next;
    // A handler that does nothing shows no box and is still reached once, which shows the event
    // loop still works after the failures.
    next.fail = [] {};
    EXPECT_TRUE(boxesWhileHandling(next).isEmpty());
    EXPECT_EQ(next.handled, 1);
}

TEST_F(TApplicationTest, AFatalDatabaseErrorEndsTheRunThroughTheBox)
{
    FailingControl control;
    control.fail = [] {
        // Treated as fatal: one box, then a request to exit.
        throw DbError(DbError::IoError, -902, {DbError::IoError}, QStringLiteral("I/O error during read"));
    };
    const QStringList shown = boxesWhileHandling(control);
    ASSERT_EQ(shown.size(), 1);
    // Only the start and end of the box text are checked.
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Database problem!"))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("The program will exit."))) << shown.first().toStdString();
    // Exactly one exit request, with code 0.
    EXPECT_EQ(ended, QList<int>{0});
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the environment already sets one, so the boxes can run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Prepared from the build's bin folder before any database is used.
    FirebirdClient::prepareEnvironment(QStringLiteral(TALLICOR_BIN_DIR));
    // The program's own application class is created before the tests run, so events are delivered
    // through the behaviour under test.
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
