/*
 * Runs the Tip of the Day dialog on top of TDialogForm, whose OK and Cancel buttons become Next
 * and Close, with a Previous button added beside them. The current tip number is not kept in the
 * dialog: it lives in the shared Settings, and Next, Previous and closing all move that stored
 * number, while showTip rebuilds the single tip frame from it. done advances the number once per
 * showing and saves the startup checkbox, so the next opening begins with the following tip.
 */
#include "shell/ui/about/TipOfTheDayForm.h"

#include "shell/Settings.h"
#include "shell/ui/about/TipFrames.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The box layout among the dialog's layouts that holds the widget, if any.
QBoxLayout* layoutHolding(QLayout* layout, QWidget* widget)
{
    // The search is depth-first through nested layouts and returns the first one that directly
    // holds the widget, or nullptr when that layout is not a box layout.
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

} // namespace

TTipOfTheDayForm::TTipOfTheDayForm(QWidget* parent)
    : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TipOfTheDayForm"));
    setWindowTitle(QStringLiteral("Tip of the Day"));

    pMain_ = new QWidget(this);
    pMain_->setObjectName(QStringLiteral("pMain"));
    pMain_->setFixedSize(TTipTemplateFrame::Width, TTipTemplateFrame::Height);
    auto* tipLayout = new QVBoxLayout(pMain_);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addWidget(pMain_, 0, Qt::AlignHCenter);

    chShowTip_ = new QCheckBox(QStringLiteral("Show Tips at Startup"), this);
    chShowTip_->setObjectName(QStringLiteral("chShowTip"));
    contentLayout()->addWidget(chShowTip_);

    QPushButton* next = okButton();
    next->setText(QStringLiteral("Next"));
    next->setProperty("tag", 0);
    // "Next" shows the following tip; it never closes the dialog.
    disconnect(next, nullptr, this, nullptr);
    connect(next, &QPushButton::clicked, this, &TTipOfTheDayForm::showNext);
    cancelButton()->setText(QStringLiteral("Close"));

    sButton1_ = new QPushButton(QStringLiteral("Previous"), this);
    sButton1_->setObjectName(QStringLiteral("sButton1"));
    sButton1_->setProperty("tag", 1);
    sButton1_->setAutoDefault(false);
    sButton1_->setMinimumSize(next->minimumSize());
    connect(sButton1_, &QPushButton::clicked, this, &TTipOfTheDayForm::showPrevious);
    // Previous goes just before Next in whichever box layout holds Next; if none is found, it
    // falls back to a right-aligned row in the content area.
    if (QBoxLayout* row = layoutHolding(layout(), next))
        row->insertWidget(row->indexOf(next), sButton1_);
    else
        contentLayout()->addWidget(sButton1_, 0, Qt::AlignRight);

    // resize sets the starting size; the tip area itself is fixed, so the extra size only goes to
    // margins and the button row.
    resize(459, 321);
}

int TTipOfTheDayForm::nextNumber(int number)
{
    // The number wraps forward: 3 gives 4, 15 gives 1, and any number outside 1..15 (such as 0
    // from a fresh setting) restarts at 1.
    return number >= 1 && number < TTipTemplateFrame::TipCount ? number + 1 : 1;
}

int TTipOfTheDayForm::previousNumber(int number)
{
    // The number wraps backward: 5 gives 4, 1 gives 15, and anything out of range (0 or 16) goes
    // to 15.
    return number > 1 && number <= TTipTemplateFrame::TipCount ? number - 1 : TTipTemplateFrame::TipCount;
}

int TTipOfTheDayForm::number() const
{
    return Settings::instance().tipOfTheDayScreenNumber;
}

QPushButton* TTipOfTheDayForm::nextButton() const
{
    return okButton();
}

QPushButton* TTipOfTheDayForm::closeButton() const
{
    return cancelButton();
}

void TTipOfTheDayForm::showEvent(QShowEvent* event)
{
    closing_ = false;
    // The checkbox is reloaded from Settings on every showing, so unsaved ticks from an earlier
    // showing are dropped.
    chShowTip_->setChecked(Settings::instance().showTipOfTheDay);
    // showTip runs before the base showEvent so the tip frame is in place when the dialog first
    // paints.
    showTip();
    TDialogForm::showEvent(event);
}

void TTipOfTheDayForm::showNext()
{
    Settings& s = Settings::instance();
    s.tipOfTheDayScreenNumber = nextNumber(s.tipOfTheDayScreenNumber);
    showTip();
}

void TTipOfTheDayForm::showPrevious()
{
    Settings& s = Settings::instance();
    s.tipOfTheDayScreenNumber = previousNumber(s.tipOfTheDayScreenNumber);
    showTip();
}

void TTipOfTheDayForm::showTip()
{
    // The old frame is deleted before the new one is made, so at most one tip lives in pMain_;
    // deleting nullptr on the first call does nothing.
    delete tip_;
    // The number is read back from Settings, so an out-of-range stored value leaves tip_ null and
    // the panel empty until Next or Previous normalises it.
    tip_ = createTipFrame(number(), pMain_);
    if (tip_) {
        pMain_->layout()->addWidget(tip_);
        tip_->show();
    }
}

void TTipOfTheDayForm::done(int result)
{
    // The flag makes the advance and the save happen only once per showing, even if done is
    // reached more than once; showEvent clears it again.
    if (!closing_) {
        closing_ = true;
        Settings& s = Settings::instance();
        // The number advances on close as well as on Next, so the following opening starts at the
        // tip after the one last seen.
        s.tipOfTheDayScreenNumber = nextNumber(s.tipOfTheDayScreenNumber);
        s.showTipOfTheDay = chShowTip_->isChecked();
    }
    TDialogForm::done(result);
}
