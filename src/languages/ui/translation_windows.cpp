/*
 * Shows the translation editor and the new-language dialog and registers the commands that open
 * them. FormLoad must run before frmLanguage is shown, and on false the window is not to be shown.
 * Edits collect in m_entries, whose positions are the grid's rows, and reach the database on OK
 * or, if the user agrees, before another language is loaded. m_loading silences the signals of
 * changes the code makes itself, m_edited marks unsaved edits, and m_closing lets the window go
 * without a question.
 */
#include "languages/ui/translation_windows.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "languages/translation_db.h"
#include "platform/db/database.h"
#include "platform/grid/cell_editor.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/wait_cursor.h"
#include "reports/engine/report_work_db.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"
#include "shell/ui/window_keys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zt {

namespace {

enum Column {
    English = 0,
    Translation = 1,
    Size = 2
};

const QString kHelpText = QStringLiteral(
    "The words on the left are the standard English words used on reports and some screens. "
    "These can be changed to any language you wish by clicking on a word in the 2nd column and editing the word or "
    "phrase. You can create a custom translation or create a translation for a known language and enter the "
    "translations yourself. You can modify English by selecting it from the list and making your changes.");

} // namespace

frmLanguage::frmLanguage(bool forWords, QWidget *parent) : QDialog(parent), m_forWords(forWords)
{
    setObjectName(QStringLiteral("frmLanguage"));
    setWindowTitle(QStringLiteral("Translations"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinimizeButtonHint);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("TDBGridLang"));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("English"), QStringLiteral("Translate To"), QStringLiteral("Size")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // A translation passed through untyped is not written back; typing stops at its size.
    m_grid->setItemDelegate(new CellDelegate(m_grid));
    m_grid->horizontalHeader()->setSectionResizeMode(English, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(Translation, QHeaderView::Stretch);
    m_grid->setColumnWidth(Size, 50);
    connect(m_grid, &QTableWidget::cellChanged, this, &frmLanguage::cellChanged);

    auto *newLanguage = new QPushButton(QStringLiteral("New Language"), this);
    newLanguage->setObjectName(QStringLiteral("cmdNewLang"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_languages = new QComboBox(this);
    m_languages->setObjectName(QStringLiteral("cboLanguage"));
    m_languages->setMinimumWidth(110);
    connect(newLanguage, &QPushButton::clicked, this, &frmLanguage::openNewLanguage);
    connect(ok, &QPushButton::clicked, this, &frmLanguage::cmdOk_Click);
    // Cancel takes the way through closeEvent, which asks about unsaved edits; OK and the window
    // keys set m_closing first and are not asked.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // Connected before the list has any content, so FormLoad's filling sets it off too; m_loading
    // holds languageChosen back meanwhile.
    connect(m_languages, &QComboBox::currentTextChanged, this, &frmLanguage::languageChosen);

    auto *help = new QLabel(kHelpText, this);
    help->setObjectName(QStringLiteral("pnlBottext"));
    help->setWordWrap(true);
    help->setFrameShape(QFrame::StyledPanel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(newLanguage);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_languages);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    layout->addWidget(help);
    resize(470, 560);

    // Esc and Alt+C close at once, dropping unsaved edits.
    InstallWindowKeys(this, [this] {
        m_closing = true;
        close();
    });
    ui::setEnterButton(*this);
}

bool frmLanguage::FormLoad()
{
    m_loading = true;
    // Taken before the default below is put in. An empty gLanguage is therefore remembered as
    // empty, differs from "English" on OK, and gets stored in OPTIONS as a change.
    m_openingLanguage = gLanguage;
    if (gLanguage.isEmpty())
        gLanguage = QStringLiteral("English");
    if (!lang::gLangDB) {
        ui::msgBox(QStringLiteral("No translation database is open."));
        return false;
    }
    try {
        const QStringList names = lang::LanguageNames(*lang::gLangDB, m_forWords);
        m_languages->clear();
        m_languages->addItems(names);
        // With the names English and French and gLanguage set to Welsh, at is -1: the box goes to
        // index 0 and gLanguage becomes English, so box and setting agree. With no names at all
        // gLanguage stays, and LoadTranslations finds no row to load and throws.
        const int at = int(names.lastIndexOf(gLanguage));
        m_languages->setCurrentIndex(at < 0 ? 0 : at);
        if (at < 0 && !names.isEmpty())
            gLanguage = names.first();
        loadTranslations();
    } catch (const std::exception &e) {
        ui::msgBox(QString::fromUtf8(e.what()));
        return false;
    }
    m_loading = false;
    return true;
}

void frmLanguage::loadTranslations()
{
    // Row r of the grid shows m_entries[r], and cellChanged relies on it, so the grid must keep
    // the order of the list.
    m_entries = lang::LoadTranslations(*lang::gLangDB, m_forWords, gLanguage);
    // FormLoad calls with m_loading already set, so the old value is put back at the end instead
    // of false.
    const bool wasLoading = m_loading;
    m_loading = true;
    m_grid->setRowCount(int(m_entries.size()));
    for (int r = 0; r < m_entries.size(); ++r) {
        const lang::TranslationEntry &e = m_entries.at(r);
        auto *english = new QTableWidgetItem(e.english);
        // Without ItemIsEditable the English text and the size stay read-only, although the grid
        // starts editing on every trigger.
        english->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *size = new QTableWidgetItem(e.size > 0 ? QString::number(e.size) : QString());
        size->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(r, English, english);
        auto *translation = new QTableWidgetItem(e.translation);
        translation->setData(CellTypingLimitRole, e.size);
        m_grid->setItem(r, Translation, translation);
        m_grid->setItem(r, Size, size);
    }
    m_loading = wasLoading;
}

void frmLanguage::cellChanged(int row, int column)
{
    if (m_loading || column != Translation || row < 0 || row >= m_entries.size())
        return;
    m_edited = true;
    lang::TranslationEntry &e = m_entries[row];
    // A size of 0 cuts any text to nothing, so an entry whose column the language lacks is refused
    // below like an empty one.
    QString text = m_grid->item(row, column)->text().left(e.size);
    // The setText calls below can emit cellChanged again; m_loading makes that inner call return
    // at once.
    m_loading = true;
    if (text.trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Translation requires at least one text character !"));
        m_grid->item(row, column)->setText(e.translation);
        m_grid->setCurrentCell(row, column);
    } else {
        e.translation = text;
        m_grid->item(row, column)->setText(text);
    }
    m_loading = false;
}

void frmLanguage::saveTranslations()
{
    lang::SaveTranslations(*lang::gLangDB, m_forWords, gLanguage, m_entries);
}

void frmLanguage::languageChosen(const QString &language)
{
    if (m_loading || language.isEmpty())
        return;
    RunHandler(QStringLiteral("frmLanguage.cboLanguage_Click"), [&] {
        // The pending edits belong to the language still in gLanguage, whose row saveTranslations
        // writes. They are saved or given up here, before gLanguage moves on and loadTranslations
        // replaces m_entries.
        if (m_edited) {
            if (ui::msgBox(QStringLiteral("Save changes?"), ui::Buttons::YesNo) == ui::Button::Yes)
                saveTranslations();
            m_edited = false;
        }
        gLanguage = language;
        loadTranslations();
    });
}

void frmLanguage::cmdOk_Click()
{
    const bool ok = RunHandler(QStringLiteral("frmLanguage.cmdOk_Click"), [&] {
        if (m_edited)
            saveTranslations();
        const bool changed = gLanguage != m_openingLanguage;
        if (changed && gDataDB) {
            // Only the first OPTIONS row is written, under a guard separate from the handler's.
            ErrorGuard guard(QStringLiteral("frmLanguage.SaveDefaultLang"));
            guard.step([&] {
                gDataDB->execute(QStringLiteral("UPDATE \"OPTIONS\" SET Language = ? "
                                                "WHERE rowid = (SELECT MIN(rowid) FROM \"OPTIONS\")"),
                                 {gLanguage});
            });
        }
        // The report work database follows the edited or newly chosen language.
        if ((m_edited || changed) && reports::gRptDB) {
            // Both functions read the rows from gLangDB again, so the save above has to come
            // first. m_edited is cleared only after this, since the test above still needs it.
            lang::UpdateReportWords(*reports::gRptDB);
            lang::UpdateReportPhrases(*reports::gRptDB);
        }
    });
    // After a failure the window stays open with its edits. m_closing is set before accept so that
    // closeEvent asks nothing.
    if (ok) {
        m_edited = false;
        m_closing = true;
        accept();
    }
}

void frmLanguage::openNewLanguage()
{
    QStringList names;
    for (int i = 0; i < m_languages->count(); ++i)
        names.append(m_languages->itemText(i));
    frmNewLang dialog(names, this);
    ui::runModal(dialog);
    if (!dialog.added().isEmpty()) {
        // Adding the first item to an empty box makes it current and emits a change, hence
        // m_loading. The new language is only listed; the user still has to choose it.
        m_loading = true;
        m_languages->addItem(dialog.added());
        m_loading = false;
    }
}

void frmLanguage::closeEvent(QCloseEvent *event)
{
    // Only "No" keeps the window: ignoring the event leaves it open, and OK gets the focus, found
    // by its object name because the button is a local of the constructor.
    if (!m_closing && m_edited
        && ui::msgBox(QStringLiteral("Changes will not be saved !\rExit without saving changes ?"), ui::Buttons::YesNo)
            == ui::Button::No) {
        event->ignore();
        if (auto *ok = findChild<QPushButton *>(QStringLiteral("cmdOk")))
            ok->setFocus();
        return;
    }
    QDialog::closeEvent(event);
}

frmNewLang::frmNewLang(const QStringList &languages, QWidget *parent) : QDialog(parent), m_languages(languages)
{
    setObjectName(QStringLiteral("frmNewLang"));
    setWindowTitle(QStringLiteral("New Language"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtLanguage"));
    m_name->setMaxLength(8);
    m_template = new QComboBox(this);
    m_template->setObjectName(QStringLiteral("cboLanguage"));
    m_template->addItems(languages);
    auto *nameLabel = new QLabel(QStringLiteral("New Language"), this);
    nameLabel->setBuddy(m_name);
    auto *templateLabel = new QLabel(QStringLiteral("Language to use as Template"), this);
    templateLabel->setBuddy(m_template);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &frmNewLang::cmdOk_Click);
    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(templateLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(m_template, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    // The status panel along the bottom edge, shown while the copy runs.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("SSPanel1"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    // Room for the longest status text with a name of 8 wide letters is reserved now, while the
    // label is still empty.
    m_status->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Adding new Phrases for WWWWWWWW")) + 16);
    m_status->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    InstallWindowKeys(this, [this] { reject(); });
    ui::setEnterButton(*this);
}

void frmNewLang::cmdOk_Click()
{
    // The name is checked, then confirmed, then copied, and a refusal at either of the first two
    // leaves the dialog open.
    const QString problem = lang::LanguageNameProblem(m_name->text(), m_languages);
    if (!problem.isEmpty()) {
        ui::msgBox(problem);
        m_name->setFocus();
        return;
    }
    const QString name = m_name->text().trimmed();
    if (ui::msgBox(QStringLiteral("Create New Language called '") + name + QStringLiteral("' based on '")
                       + m_template->currentText() + QStringLiteral("?"),
                   ui::Buttons::YesNo)
        != ui::Button::Yes)
        return;
    const bool ok = RunHandler(QStringLiteral("frmNewLang.AddNewLanguage"), [&] {
        ui::WaitCursor wait;
        lang::AddNewLanguage(*lang::gLangDB, name, m_template->currentText(), [this](const QString &text) {
            m_status->setText(text);
            m_status->show();
            // The copy runs in this same thread, so no paint event is handled until it ends;
            // repaint draws the text at once.
            m_status->repaint();
        });
    });
    m_status->hide();
    if (ok) {
        // The name is kept only after a successful copy, and openNewLanguage takes an empty
        // added() as nothing to list.
        m_added = name;
        accept();
    }
}

void RegisterLanguageCommands()
{
    for (const bool words : {true, false}) {
        // The flag words is captured by value because the loop variable is gone when the command
        // runs. The window lives on the stack for one modal run, and is dropped unseen when
        // FormLoad fails.
        commandRegistry().setHandler(words ? CommandId::LanguageWords : CommandId::LanguagePhrases,
                                     [words](const CommandContext &c) {
                                         frmLanguage window(words, c.owner());
                                         if (window.FormLoad())
                                             ui::runModal(window);
                                     });
    }
    registerWindow({QStringLiteral("frmLanguage"),
                    [](frmMDI &frame) -> QWidget * {
                        // This window lives on the heap, owned by the frame. After a failed
                        // FormLoad it is deleted at once, as it would otherwise stay with the
                        // frame, and nullptr says there is no window.
                        auto *w = new frmLanguage(true, &frame);
                        if (!w->FormLoad()) {
                            delete w;
                            return nullptr;
                        }
                        return w;
                    },
                    {},
                    true});
    // Opened this way the dialog knows one language, English, both as template and as a name
    // already taken.
    registerWindow({QStringLiteral("frmNewLang"),
                    [](frmMDI &frame) -> QWidget * { return new frmNewLang({QStringLiteral("English")}, &frame); },
                    {},
                    true});
}

} // namespace zt
