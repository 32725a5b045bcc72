#pragma once
#include <QFrame>

class QLabel;

// One tip of the day: a white, lowered panel with an icon at the top left and the tip text.
// Each tip is a class of its own whose text is fixed.
class TTipTemplateFrame : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Width = 420;
    static constexpr int Height = 250;
    static constexpr int TipCount = 15;

    explicit TTipTemplateFrame(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* sLabel1_ = nullptr;
};

// The tip with number 1..TipCount, owned by parent; nullptr for any other number.
TTipTemplateFrame* createTipFrame(int number, QWidget* parent);

#define TALLICOR_TIP_FRAME(Name)                                                                   \
    class Name : public TTipTemplateFrame                                                          \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(QWidget* parent = nullptr);                                                  \
    };

TALLICOR_TIP_FRAME(TTip01DemoFrame)
TALLICOR_TIP_FRAME(TTip07TransactionTypesFrame)
TALLICOR_TIP_FRAME(TTip08TransactionSidesFrame)
TALLICOR_TIP_FRAME(TTip05RecurringFrame)
TALLICOR_TIP_FRAME(TTip02ImportFrame)
TALLICOR_TIP_FRAME(TTip11ImportPasteFrame)
TALLICOR_TIP_FRAME(TTip13StatementMappingFrame)
TALLICOR_TIP_FRAME(TTip14StatementSmartFrame)
TALLICOR_TIP_FRAME(TTip06ReimbursementsFrame1)
TALLICOR_TIP_FRAME(TTip10SavingsFrame)
TALLICOR_TIP_FRAME(TTip12SpecialProjectsFrame)
TALLICOR_TIP_FRAME(TTip03ExportFrame)
TALLICOR_TIP_FRAME(TTip04EncryptionFrame)
TALLICOR_TIP_FRAME(TTip09CreditCardFrame)
TALLICOR_TIP_FRAME(TTip15CopyTransactionFrame)

#undef TALLICOR_TIP_FRAME
