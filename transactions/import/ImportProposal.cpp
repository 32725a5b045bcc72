/*
 * Builds the text shown beside a proposal's line from a fixed phrase for each reason, then adds
 * the matched transaction and the line's problems.
 */
#include "ImportProposal.h"

QString ImportProposal::reasonName(Reason reason)
{
    switch (reason) {
    case Reason::None: return {};
    case Reason::Flagged: return QStringLiteral("flagged");
    case Reason::Duplicate: return QStringLiteral("already in the register");
    case Reason::OlderThan: return QStringLiteral("hidden: older than the date set");
    case Reason::BelowThreshold: return QStringLiteral("hidden: smaller than the threshold");
    case Reason::Unticked: return QStringLiteral("unticked");
    }
    return {};
}

QString ImportProposal::reasonText() const
{
    QString text = reasonName(reason);
    if (reason == Reason::Duplicate && matchedTransaction != 0)
        text += QStringLiteral(" (transaction %1)").arg(matchedTransaction);
    if (!problems.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(": ")) + problems.join(QStringLiteral("; "));
    return text;
}
