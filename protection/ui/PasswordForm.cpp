/*
 * Builds a dialog for one vault record from line edits and a plain-text remark, most rows with a
 * Copy button made by withCopyButton. record reads the fields back, accept checks them before the
 * dialog closes, and the destructor blanks the two password edits. A copied password goes through
 * PasswordClipboard; the other fields go straight to the clipboard.
 */
#include "protection/ui/PasswordForm.h"

#include "protection/ui/PasswordClipboard.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maximum lengths: 50 characters for title, login and both password edits, 100 for the two custom
// fields.
constexpr int FieldLength = 50;
constexpr int CustomLength = 100;

// A field with its "Copy to Clipboard" button: the selection, or the whole text; nothing when empty.
QWidget* withCopyButton(QWidget* field, std::function<QString()> text, bool secret, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    auto* copy = new QToolButton(row);
    copy->setText(QStringLiteral("Copy"));
    copy->setToolTip(QStringLiteral("Copy to Clipboard"));
    // The text callback runs at click time, so the button copies what the field holds then, not
    // what it held when the row was built.
    QObject::connect(copy, &QToolButton::clicked, row, [text = std::move(text), secret] {
        const QString value = text();
        if (value.isEmpty())
            return;
        // Secret text goes through PasswordClipboard, which takes it off the clipboard again
        // later.
        if (secret)
            PasswordClipboard::instance().copy(value);
        else
            QGuiApplication::clipboard()->setText(value);
    });
    layout->addWidget(copy);
    return row;
}

QString selectedOrAll(const QLineEdit* edit)
{
    return edit->hasSelectedText() ? edit->selectedText() : edit->text();
}

} // namespace

TPasswordForm::TPasswordForm(const VaultRecord& record, QWidget* parent)
    : TDialogForm(parent)
{
    const Settings& settings = Settings::instance();
    setObjectName(QStringLiteral("PasswordForm"));
    setWindowTitle(QStringLiteral("Password"));
    auto* group = new QGroupBox(QStringLiteral("   Password Information   "), this);
    auto* form = new QFormLayout(group);
    const auto line = [this](const QString& name, const QString& value, int length) {
        auto* edit = new QLineEdit(value, this);
        edit->setObjectName(name);
        edit->setMaxLength(length);
        return edit;
    };
    eTitle_ = line(QStringLiteral("eTitle"), record.title, FieldLength);
    eLogin_ = line(QStringLiteral("eLogin"), record.login, FieldLength);
    ePassword_ = line(QStringLiteral("ePassword"), record.password, FieldLength);
    // The confirmation starts with the stored password, so an unchanged record passes the mismatch
    // check in accept.
    eConfirm_ = line(QStringLiteral("eConfirm"), record.password, FieldLength);
    eCustom1_ = line(QStringLiteral("eCustom1"), record.custom1, CustomLength);
    eCustom2_ = line(QStringLiteral("eCustom2"), record.custom2, CustomLength);
    if (settings.hideTypingPasswords) {
        ePassword_->setEchoMode(QLineEdit::Password);
        eConfirm_->setEchoMode(QLineEdit::Password);
    }
    // The filter lets eventFilter catch Escape typed in the remark.
    eRemark_ = new QPlainTextEdit(record.remark, this);
    eRemark_->setObjectName(QStringLiteral("eRemark"));
    eRemark_->installEventFilter(this);
    eRemark_->setFixedHeight(70);
    form->addRow(QStringLiteral("Title:"), withCopyButton(eTitle_, [this] { return selectedOrAll(eTitle_); }, false, group));
    form->addRow(QStringLiteral("Login:"), withCopyButton(eLogin_, [this] { return selectedOrAll(eLogin_); }, false, group));
    form->addRow(QStringLiteral("Password:"),
                 withCopyButton(ePassword_, [this] { return selectedOrAll(ePassword_); }, true, group));
    // The confirmation row has no Copy button.
    form->addRow(QStringLiteral("Confirm Password:"), eConfirm_);
    form->addRow(QStringLiteral("Remark:"), withCopyButton(eRemark_, [this] {
                     const QString selected = eRemark_->textCursor().selectedText();
                     return selected.isEmpty() ? eRemark_->toPlainText() : selected;
                 }, false, group));
    // The custom edits exist even when their rows are not added, so record still returns their
    // text, unchanged from the record passed in.
    if (settings.vaultUseCustom1)
        form->addRow(settings.vaultCustomName1 + u':',
                     withCopyButton(eCustom1_, [this] { return selectedOrAll(eCustom1_); }, false, group));
    if (settings.vaultUseCustom2)
        form->addRow(settings.vaultCustomName2 + u':',
                     withCopyButton(eCustom2_, [this] { return selectedOrAll(eCustom2_); }, false, group));
    contentLayout()->addWidget(group);
    setMinimumWidth(460);
    eTitle_->setFocus();
}

TPasswordForm::~TPasswordForm()
{
    // Both password edits are set to as many null characters as they held before the dialog goes
    // away.
    for (QLineEdit* edit : {ePassword_, eConfirm_})
        edit->setText(QString(edit->text().size(), QChar(u'\0')));
}

VaultRecord TPasswordForm::record() const
{
    // Line breaks are first folded to "\n" and then widened, so mixed text ends up with "\r\n"
    // only: "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc", never "\r\r\n".
    QString remark = eRemark_->toPlainText();
    // The file keeps the Windows line breaks the other program writes.
    remark.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return {eTitle_->text(), eLogin_->text(), ePassword_->text(), remark, eCustom1_->text(), eCustom2_->text()};
}

void TPasswordForm::accept()
{
    // An empty title keeps the dialog open with focus on the title; mismatched passwords keep it
    // open as well.
    if (eTitle_->text().isEmpty()) {
        ShowInformationMessage(QStringLiteral("Please specify \"Title\"."));
        eTitle_->setFocus();
        return;
    }
    if (ePassword_->text() != eConfirm_->text()) {
        ShowInformationMessage(QStringLiteral("Passwords mismatch."));
        return;
    }
    TDialogForm::accept();
}

bool TPasswordForm::eventFilter(QObject* watched, QEvent* event)
{
    // Escape typed in the remark rejects the dialog; returning true consumes the key.
    if (watched == eRemark_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return TDialogForm::eventFilter(watched, event);
}
