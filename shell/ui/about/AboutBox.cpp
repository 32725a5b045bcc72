/*
 * Builds the About dialog in its constructor: the drawn headline, a separator, the version,
 * contact links, a feedback box and a right-aligned OK button, all at a fixed size. The version
 * label stays empty until showEvent fills it, which is also when the dialog centres itself on its
 * owner. exec wraps the modal loop in the ProcessState dialog bracket, so anything that checks
 * that flag sees a dialog up for exactly as long as the box runs.
 */
#include "shell/ui/about/AboutBox.h"

#include "shell/ProcessState.h"
#include "shell/ui/about/Contacts.h"
#include "shell/ui/about/HeadlinePicture.h"
#include "shell/ui/about/VersionText.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stored colours keep red in the low byte, so 0x00336699 gives red 0x99, green 0x66, blue 0x33.
QColor fromWindowsColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QLabel* link(const QString& url, const QString& text, QWidget* parent)
{
    // Both the address and the caption are HTML-escaped, so a character such as & or a quote
    // cannot break the anchor markup.
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external links open, a click hands the address to the desktop (browser or mail program)
    // without any slot in this dialog.
    label->setOpenExternalLinks(true);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(Width, Height);
    // Without auto-fill, the Window colour set below would not be painted behind the child
    // widgets.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, fromWindowsColor(BackgroundColor));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    // The outer layout has no side or top margins, so the headline touches the dialog edges; the
    // bottom margin leaves room under the OK row.
    layout->setContentsMargins(0, 0, 0, 12);
    auto* headline = new HeadlinePicture(this);
    // At a height of 100 the headline uses its larger title ratio (0.34 of the height, so 34 px).
    headline->setFixedSize(Width, 100);
    layout->addWidget(headline);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 8, 20, 0);
    lVersion_ = new QLabel(this);
    lVersion_->setObjectName(QStringLiteral("lVersion"));
    QFont bold = lVersion_->font();
    bold.setBold(true);
    lVersion_->setFont(bold);
    body->addWidget(lVersion_);

    auto* contacts = new QGridLayout;
    contacts->addWidget(new QLabel(QStringLiteral("Website:"), this), 0, 0);
    contacts->addWidget(link(QString::fromLatin1(Contacts::Website), QString::fromLatin1(Contacts::Website), this), 0, 1);
    contacts->addWidget(new QLabel(QStringLiteral("E-mail:"), this), 1, 0);
    contacts->addWidget(link(QStringLiteral("mailto:") + QString::fromLatin1(Contacts::SupportEmail),
                             QString::fromLatin1(Contacts::SupportEmail), this),
                        1, 1);
    // The link column takes all the spare width, so the captions stay as narrow as their text.
    contacts->setColumnStretch(1, 1);
    body->addLayout(contacts);

    auto* feedback = new QGroupBox(QStringLiteral("Feedback"), this);
    auto* feedbackLayout = new QVBoxLayout(feedback);
    auto* feedbackText = new QLabel(
        QStringLiteral("Tell us what works for you and what does not: every message is read."), feedback);
    feedbackText->setWordWrap(true);
    feedbackLayout->addWidget(feedbackText);
    feedbackLayout->addWidget(link(QStringLiteral("mailto:") + QString::fromLatin1(Contacts::FeedbackEmail),
                                   QString::fromLatin1(Contacts::FeedbackEmail), feedback));
    body->addWidget(feedback);
    // The stretch keeps the contacts and feedback box at the top when the fixed height leaves
    // spare room.
    body->addStretch(1);
    layout->addLayout(body, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    ok->setFixedSize(75, 25);
    // Escape needs no wiring because QDialog rejects on it; exec returns Accepted only through
    // this button.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addSpacing(12);
    layout->addLayout(buttons);
}

int TAboutBox::exec()
{
    // leaveDialog runs after QDialog::exec returns, whether the box was accepted or rejected.
    ProcessState::instance().enterDialog();
    const int result = QDialog::exec();
    ProcessState::instance().leaveDialog();
    return result;
}

QString TAboutBox::versionText() const
{
    return lVersion_->text();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // The text is set on every showing, so versionText() is empty before the first show.
    lVersion_->setText(VersionText::withPrefix());
    // A parentless box keeps Qt's default placement; otherwise it centres on the owner's top-level
    // frame, not on the parent widget itself.
    if (QWidget* owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
