#pragma once
#include <QString>
#include <exception>
#include <functional>

// The shared message boxes. Each keeps the dialog-up flag raised while it is shown; an empty text
// shows nothing. A fatal error appends "\n\rThe program will exit." and ends the process with
// exit code 0 after the box (at once, without a box, when the text is empty).
void ShowErrorMessage(const QString& text, bool fatal = false);
void ShowInformationMessage(const QString& text);
void ShowWarningMessage(const QString& text);
// True only on Yes; false for an empty text. A question whose Yes loses data (deleting accounts
// deletes their transactions) gets No as its default and Escape button.
enum class DefaultAnswer { Yes, No };
bool AskConfirmation(const QString& text, DefaultAnswer defaultAnswer = DefaultAnswer::Yes);

// The default error box for an error nobody handled on its way up: a database error passes the
// central handler first (its fixed messages and fatal cases), an abandoned operation shows nothing
// more, anything else shows its text. With fatal the box ends the process as ShowErrorMessage does.
void ShowEscapedError(const std::exception_ptr& error, bool fatal = false);

// Delete commands ask first while the setting "Delete" of "Confirmations" is on: true when the
// deletion may go ahead (the setting is off, or the answer was Yes).
bool ConfirmDeletion(const QString& question);

namespace DeleteQuestions {
inline constexpr char SelectedRecords[] = "Are you sure you want to delete selected record(s)?";
inline constexpr char PasswordRecord[] = "Are you sure you want to delete the password record?";
inline constexpr char RemoveSelectedRecords[] = "Are you sure you want to remove selected record(s)?";
// "Are you sure you want to delete folder "<name>"?"
QString folder(const QString& name);
} // namespace DeleteQuestions

// The wait window: kinds 1 and 2 ask the database whether a long recalculation is due (full or
// light) and show "Recalculating Formulas... This may take a few minutes" only then; kind 4 puts
// the text in status panel 2 only; any other kind shows the text. Nothing is shown while the
// program is starting up. Every ShowWaitMessage is paired with CloseWaitMessage.
void ShowWaitMessage(int kind, const QString& text = QString());
void CloseWaitMessage();

// How a fatal error ends the process. The default calls std::exit; tests put a function here
// that records the exit code instead. An empty function restores the default.
using ProcessExitFunction = std::function<void(int exitCode)>;
void SetProcessExitFunction(ProcessExitFunction exitFunction);

// Stored messages keep their "\n\r", "\r\n" or "\r" line breaks; boxes draw them as "\n".
QString TextForDrawing(const QString& text);

namespace MessageTexts {
inline constexpr char ProgramWillExit[] = "The program will exit.";
inline constexpr char RecalculatingStatus[] = "Recalculating Formulas...";
inline constexpr char RecalculatingWindow[] = "Recalculating Formulas... This may take a few minutes";
} // namespace MessageTexts
