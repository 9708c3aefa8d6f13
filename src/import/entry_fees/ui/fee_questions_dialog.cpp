/*
 * Asks for the amounts and switches that a fee list is built with. The constructor builds both
 * panels, fills them with the defaults read from the file's lines and shows the one that fits the
 * file. OK copies the visible panel's answers into the options and sets Accept; closing the dialog
 * any other way first asks whether to discontinue the import. The caller reads Accept and the
 * options once the dialog has ended, and the closing flag keeps that question from being asked
 * when the dialog ends by itself.
 */
#include "core/amount_text.h"

#include "core/money_text.h"
#include "core/session_state.h"
#include "import/entry_fees/ui/entry_fee_windows.h"
#include "platform/db/money.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/window_keys.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zt {

namespace {

// An amount box's text as money; a text without a number counts as 0.
Money boxAmount(const QLineEdit *box)
{
    try {
        // The validator lets through texts such as "-" or "." that hold no number, so a failed
        // reading has to be caught here.
        return LeadingAmount(box->text());
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

QLineEdit *FeeQuestionsDialog::amountBox(const QString &name, const QString &text)
{
    auto *box = new QLineEdit(text);
    box->setObjectName(name);
    box->setMaximumWidth(90);
    box->setAlignment(Qt::AlignRight);
    // Blanks, digits, a minus sign and the decimal point only.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9.\\-]*")), box));
    // Tidies the text when the box is left; a text that cannot be reformatted becomes 0.00, so the
    // user sees the amount that will count.
    connect(box, &QLineEdit::editingFinished, box, [box] {
        try {
            box->setText(ReformatAmountText(box->text()));
        } catch (const std::exception &) {
            box->setText(QStringLiteral("0.00"));
        }
    });
    return box;
}

FeeQuestionsDialog::FeeQuestionsDialog(const QStringList &lines, const QString &fileType, const QString &maker,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImpEntryFeeQuestions"));
    setWindowTitle(QStringLiteral("Import Entry Fee Charges"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint)
                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The results panel needs both a results file and the swimming sport. A track results file is
    // asked through the entries panel, where the event fees can be typed.
    m_results = maker == QLatin1String("HD") && gSport == 0;
    const FeeDefaults defaults = LoadFeeDefaults(lines, fileType, maker);
    const QString zero = QStringLiteral("0.00");

    // The boxes are made without a parent and get one when their panel's layout takes them: 0 to 3
    // go to the entries panel, 4 and 5 to the results panel. Both panels are therefore built, even
    // though one stays hidden.
    for (int i = 0; i < 6; ++i)
        m_amt[i] = amountBox(QStringLiteral("txtAmt_%1").arg(i), zero);
    const char *checks[] = {"Include surcharge if athlete has no relay or individual event fees :",
                            "Include Scratches",
                            "Include Surcharge of",
                            "Include Individual Event Fees",
                            "Include Relay Event Fees",
                            "Use the above Individual Event and Relay Event fees to override the fees assigned to "
                            "each event within the import file :"};
    for (int i = 0; i < 6; ++i) {
        m_chk[i] = new QCheckBox(QString::fromLatin1(checks[i]));
        m_chk[i]->setObjectName(QStringLiteral("chkImport_%1").arg(i));
        // The four switches of the results panel (1 to 4) start on; the two of the entries panel
        // (0 and 5) start off.
        m_chk[i]->setChecked(i >= 1 && i <= 4);
    }
    m_chk[0]->setLayoutDirection(Qt::RightToLeft);
    m_chk[5]->setLayoutDirection(Qt::RightToLeft);
    (m_results ? m_amt[4] : m_amt[0])->setText(FormatMoney(defaults.surcharge));
    // Without a positive fee from the file the box keeps the 0.00 it was made with.
    if (defaults.indivEventFee > Money())
        m_amt[1]->setText(FormatMoney(defaults.indivEventFee));
    if (defaults.relayEventFee > Money())
        m_amt[2]->setText(FormatMoney(defaults.relayEventFee));

    auto *entries = new QGroupBox(QStringLiteral("From SQUADRIX"));
    entries->setObjectName(QStringLiteral("fraImport_0"));
    auto *ef = new QFormLayout(entries);
    ef->addRow(QStringLiteral("Athlete Surcharge :"), m_amt[0]);
    ef->addRow(QStringLiteral("Individual Event Fee :"), m_amt[1]);
    ef->addRow(QStringLiteral("Relay Event Fee :"), m_amt[2]);
    ef->addRow(QStringLiteral("Optional Processing Fee :"), m_amt[3]);
    ef->addRow(m_chk[0]);
    // A check box does not wrap its text, so the long sentence moves to a word-wrapped label
    // beside it, and the box itself is left bare.
    m_chk[5]->setText({});
    auto *overrideText = new QLabel(QString::fromLatin1(checks[5]));
    overrideText->setWordWrap(true);
    // Two lines at the dialog's width; the form would otherwise give it one.
    overrideText->setMinimumHeight(overrideText->fontMetrics().lineSpacing() * 2 + 4);
    overrideText->setBuddy(m_chk[5]);
    auto *overrideRow = new QHBoxLayout;
    overrideRow->addWidget(overrideText, 1);
    overrideRow->addWidget(m_chk[5]);
    ef->addRow(overrideRow);

    auto *results = new QGroupBox(QStringLiteral("From HEATDESK"));
    results->setObjectName(QStringLiteral("fraImport_1"));
    auto *rf = new QFormLayout(results);
    rf->addRow(m_chk[1]);
    auto *surRow = new QHBoxLayout;
    surRow->addWidget(m_chk[2]);
    surRow->addWidget(m_amt[4]);
    surRow->addStretch(1);
    rf->addRow(surRow);
    rf->addRow(m_chk[3]);
    rf->addRow(m_chk[4]);
    rf->addRow(QStringLiteral("Optional Processing Fee :"), m_amt[5]);
    auto *note = new QLabel(
        QStringLiteral("Note:  The import file should contain the entry fees for each individual and relay event."));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-weight: bold; color: darkred;"));
    rf->addRow(note);

    entries->setVisible(!m_results);
    results->setVisible(m_results);
    // A DX2 entries file and every track file use the typed fees.
    if ((fileType == QLatin1String("DX2") && maker == QLatin1String("SX")) || gSport == 2) {
        // The switch is hidden but still read by ok(), so it has to be checked here for the typed
        // fees to count as an override.
        m_chk[5]->setChecked(true);
        m_chk[5]->hide();
        overrideText->hide();
    }

    auto *okButton = new QPushButton(QStringLiteral("&OK"));
    okButton->setObjectName(QStringLiteral("cmdSave_0"));
    auto *cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    cancelButton->setObjectName(QStringLiteral("cmdSave_1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(entries);
    layout->addWidget(results);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedWidth(460);

    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { close(); });
    InstallWindowKeys(this, [this] { close(); }, {true, HelpKey::None});
    ui::setEnterButton(*this);
}

void FeeQuestionsDialog::ok()
{
    // Starts from fresh defaults, so the answers of the panel that is not shown keep their default
    // values.
    options = EntryFeeOptions();
    if (!m_results) {
        options.surcharge = boxAmount(m_amt[0]);
        options.indivEventFee = boxAmount(m_amt[1]);
        options.relayEventFee = boxAmount(m_amt[2]);
        options.processFee = boxAmount(m_amt[3]);
        options.inclSurForNoEntries = m_chk[0]->isChecked();
        options.overrideFees = m_chk[5]->isChecked();
        // A track file names no fees, results or entries alike: the fees
        // typed here are the ones charged.
        if (gSport == 2)
            options.inclIndivEventFee = options.inclRelayEventFee = true;
    } else {
        options.inclScratches = m_chk[1]->isChecked();
        // An unchecked surcharge counts as zero, whatever its box says. The typed event fees stay
        // zero on this path, since the results panel has no boxes for them; its switches only say
        // whether event fees are charged.
        options.surcharge = m_chk[2]->isChecked() ? boxAmount(m_amt[4]) : Money();
        options.inclIndivEventFee = m_chk[3]->isChecked();
        options.inclRelayEventFee = m_chk[4]->isChecked();
        options.processFee = boxAmount(m_amt[5]);
    }
    Accept = true;
    // Set before accept(), so that a close event raised while the dialog ends passes through
    // without the discontinue question.
    m_closing = true;
    accept();
}

void FeeQuestionsDialog::closeEvent(QCloseEvent *event)
{
    if (m_closing)
        return QDialog::closeEvent(event);
    // Answering no keeps the dialog open with everything typed so far. Answering yes sets the
    // closing flag before the base class runs, so that ending the dialog cannot bring the question
    // up a second time.
    if (!AskDiscontinueImport()) {
        event->ignore();
        return;
    }
    Accept = false;
    m_closing = true;
    QDialog::closeEvent(event);
    reject();
}

} // namespace zt
