/*
 * Shows message boxes and the wait message. Each box raises the process dialog depth while it is
 * up and uses the active modal widget, or else the host window, as its parent. Fatal errors exit
 * through a replaceable function. ShowWaitMessage raises the depth on every call and must be
 * paired with CloseWaitMessage, which lowers only what the wait calls raised.
 */
#include "shell/ui/framework/Messages.h"

#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/MessageForm.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstdlib>

namespace {

// Empty until SetProcessExitFunction fills it; endProcess falls back to std::exit.
ProcessExitFunction exitFunction;

// Raises the dialog-up depth for as long as a box is shown, also when showing it throws.
class DialogUp
{
public:
    // Raised in the constructor and lowered in the destructor, so showing a box that throws still
    // restores the depth.
    DialogUp() { ProcessState::instance().enterDialog(); }
    ~DialogUp() { ProcessState::instance().leaveDialog(); }
    DialogUp(const DialogUp&) = delete;
    DialogUp& operator=(const DialogUp&) = delete;
};

QWidget* boxParent()
{
    // An open modal dialog comes first, so the box stacks above it rather than behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    ShellHost* host = ShellHost::instance();
    return host ? host->window() : nullptr;
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    DialogUp up;
    QMessageBox box(icon, QApplication::applicationDisplayName(), TextForDrawing(text), buttons, boxParent());
    box.setDefaultButton(defaultButton);
    // Escape is mapped to No only when No is the default; otherwise Qt chooses the escape button.
    if (defaultButton == QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void endProcess(int exitCode)
{
    if (exitFunction)
        exitFunction(exitCode);
    else
        std::exit(exitCode);
}

// Wait window state: how many ShowWaitMessage calls raised the dialog-up depth and are not yet
// closed, and whether the hourglass was set by the wait window.
int waitDepth = 0;
// Guards restoreOverrideCursor, so the cursor is popped only when the wait window pushed it.
bool waitCursorSet = false;

void setPanel2(const QString& text)
{
    if (ShellHost* host = ShellHost::instance())
        host->setStatusText(2, text);
}

void showWaitWindow(const QString& text)
{
    // A window already up just takes the new text, with no second form and no second override
    // cursor.
    if (TMessageForm* form = TMessageForm::current()) {
        form->setText(text);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursorSet = true;
    ShellHost* host = ShellHost::instance();
    auto* form = new TMessageForm(host ? host->window() : nullptr);
    form->setText(text);
    form->show();
    // Painted now, before the long work blocks the event loop; no input and no timer gets in.
    ProcessState::instance().enterEventPump();
    // User input and timers are excluded, so only pending paint work runs before the caller's
    // blocking work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    ProcessState::instance().leaveEventPump();
}

} // namespace

// The order matters. "\r\n" and "\n\r" must collapse before a lone "\r" is replaced, or they would
// become two line breaks. For example, "a\r\nb\rc" becomes "a\nb\nc".
QString TextForDrawing(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

void SetProcessExitFunction(ProcessExitFunction function)
{
    exitFunction = std::move(function);
}

void ShowErrorMessage(const QString& text, bool fatal)
{
    // Empty text shows no box, but a fatal call still exits, with code 0.
    if (text.isEmpty()) {
        if (fatal)
            endProcess(0);
        return;
    }
    // The "\n\r" joint becomes a single line break in TextForDrawing.
    const QString shown = fatal ? text + QStringLiteral("\n\r") + QLatin1String(MessageTexts::ProgramWillExit) : text;
    showBox(QMessageBox::Critical, shown, QMessageBox::Ok, QMessageBox::Ok);
    if (fatal)
        endProcess(0);
}

void ShowEscapedError(const std::exception_ptr& error, bool fatal)
{
    QString text;
    try {
        // The inner try lets the DbError handler throw SilentAbort, which the outer handlers
        // catch. Any other DbError shows its own text, and other exceptions fall to the outer
        // handlers.
        try {
            std::rethrow_exception(error);
        } catch (const DbError& e) {
            DatabaseErrorHandler::handle(e); // throws SilentAbort for the errors it reports itself
            text = e.text();
        }
    } catch (const SilentAbort&) {
        if (fatal)
            endProcess(0);
        return;
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("An unexpected error occurred.");
    }
    // Empty exception text is replaced by the generic message, so a box is always shown.
    if (text.isEmpty())
        text = QStringLiteral("An unexpected error occurred.");
    ShowErrorMessage(text, fatal);
}

void ShowInformationMessage(const QString& text)
{
    if (!text.isEmpty())
        showBox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowWarningMessage(const QString& text)
{
    if (!text.isEmpty())
        showBox(QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskConfirmation(const QString& text, DefaultAnswer defaultAnswer)
{
    // Empty text answers false without showing a box.
    if (text.isEmpty())
        return false;
    const auto defaultButton = defaultAnswer == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes;
    return showBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, defaultButton) ==
           QMessageBox::Yes;
}

bool ConfirmDeletion(const QString& question)
{
    // With the "Confirm Delete" setting off, deletion goes ahead without asking.
    return !Settings::instance().confirmDelete || AskConfirmation(question);
}

QString DeleteQuestions::folder(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete folder \"%1\"?").arg(name);
}

// Depth is raised before any early return, even during start-up when nothing is shown. Kinds 1 and
// 2 run LONG_RECALCULATION with PSOFT 0 or 1 and show the window only when PEXISTS is 1. Kind 4
// writes the text to status panel 2 only, and every other kind shows the window.
void ShowWaitMessage(int kind, const QString& text)
{
    ProcessState& state = ProcessState::instance();
    state.enterDialog();
    ++waitDepth;
    if (state.startingUp)
        return;

    QString windowText = text;
    bool showWindow = true;
    if (kind == 1 || kind == 2) {
        showWindow = false;
        Tdm* module = dm();
        // With no open data module, kinds 1 and 2 show nothing, though the depth stays raised.
        if (module && module->isOpen()) {
            QVariantMap outputs;
            try {
                outputs = module->executeProcedure(QStringLiteral("LONG_RECALCULATION"),
                                                   {{QStringLiteral("PSOFT"), kind == 1 ? 0 : 1}});
            } catch (...) {
                // The caller will not reach its CloseWaitMessage: take the flag down here.
                --waitDepth;
                state.leaveDialog();
                throw;
            }
            if (outputs.value(QStringLiteral("PEXISTS")).toInt() == 1) {
                setPanel2(QLatin1String(MessageTexts::RecalculatingStatus));
                windowText = QLatin1String(MessageTexts::RecalculatingWindow);
                showWindow = true;
            }
        }
    } else if (kind == 4) {
        setPanel2(text);
        showWindow = false;
    }
    if (showWindow)
        showWaitWindow(windowText);
}

void CloseWaitMessage()
{
    // Deleting when no form is up does nothing.
    delete TMessageForm::current();
    setPanel2(QString());
    if (waitCursorSet) {
        QApplication::restoreOverrideCursor();
        waitCursorSet = false;
    }
    // Only the depth the wait message raised comes down: a stray call inside a dialog must not
    // lower the dialog's own.
    if (waitDepth > 0) {
        --waitDepth;
        ProcessState::instance().leaveDialog();
    }
}
