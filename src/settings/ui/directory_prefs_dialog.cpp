/*
 * Sets one start folder for each of four areas from a single chosen folder. The constructor builds
 * the window, puts a first folder into the read-only field and loads the stored folders into the
 * labels. From then on the field is the source: Browse changes it, and an area button checks it,
 * asks, stores it and then updates that area's label. The number 0 to 3 picks the caption, button,
 * label and stored entry alike, so their order must stay the same.
 */
#include "settings/ui/directory_prefs_dialog.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "settings/directory_prefs.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/window_keys.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

// Builds the whole window and ends by loading the stored folders, so the caller only has to show
// it. The load has to come after the loop that creates the labels it fills.
frmDirectories::frmDirectories(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDirectories"));
    setWindowTitle(QStringLiteral("Favorite Directories"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    auto *instruction = new QLabel(QStringLiteral(
        "First select the directory. Then, use 'Set Directory' buttons to set the Favorite Directory for each area.  "
        "You can set them all to the same directory."));
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    instruction->setWordWrap(true);
    instruction->setStyleSheet(QStringLiteral("color: darkred"));

    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("txtDirectory"));
    // Only "Browse..." chooses the folder.
    ui::ShowAsReadOnlyField(m_folder);
    FitBoxToText(*m_folder, 48); // a usual folder path shows whole
    m_browse = new QPushButton(QStringLiteral("&Browse..."));
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // whichever one has the focus.
    m_browse->setAutoDefault(false);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Directory :")));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    connect(m_browse, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmDirectories.cmdBrowse_Click"), [this] { chooseFolder(); }); });

    auto *areas = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_area[i] = new QPushButton(settings::DirectoryAreaCaptions().at(i));
        m_area[i]->setObjectName(QStringLiteral("cmdSetDir_%1").arg(i));
        m_area[i]->setAutoDefault(false);
        m_label[i] = new QLabel;
        m_label[i]->setObjectName(QStringLiteral("lblDir_%1").arg(i));
        m_label[i]->setStyleSheet(QStringLiteral("color: darkred"));
        areas->addWidget(m_area[i], i, 0);
        areas->addWidget(m_label[i], i, 1);
        // The index is captured by value, since the loop variable is gone by the time a click
        // arrives.
        connect(m_area[i], &QPushButton::clicked, this,
                [this, i] { RunHandler(QStringLiteral("frmDirectories.cmdSetDir_Click"), [this, i] { setArea(i); }); });
    }
    areas->setColumnStretch(1, 1);

    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("cmdCalc"));
    close->setAutoDefault(false);
    // Nothing is left to save on closing, because each area was stored when it was confirmed.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);

    // Giving the dialog to this layout makes it the parent of the widgets created above without
    // one, and so their owner.
    auto *main = new QVBoxLayout(this);
    main->addWidget(instruction);
    main->addLayout(folderRow);
    main->addLayout(areas);
    main->addLayout(bottom);
    InstallWindowKeys(
        this, [this] { reject(); }, WindowKeySet{.help = HelpKey::Contents});

    // Without an open club database folder the field starts at the user's home folder.
    if (!gDBFolder.isEmpty())
        setCurrentFolder(QDir::toNativeSeparators(gDBFolder));
    else
        setCurrentFolder(QDir::toNativeSeparators(QDir::homePath()));
    LoadFields();
    ui::setEnterButton(*this);
}

void frmDirectories::LoadFields()
{
    ErrorGuard guard(QStringLiteral("frmDirectories.LoadFields"));
    const auto folders = guard.value<QStringList>([] {
        // Thrown inside the guard, so a missing system database takes the same path as a failed
        // read: no value comes back and the labels keep their text.
        if (!gSysDB)
            throw NumberedError(91, QStringLiteral("Object variable or With block variable not set"));
        return settings::LoadFavoriteDirectories(*gSysDB);
    });
    if (!folders)
        return;
    // Bounded by both the four labels and the list's length, so a shorter list leaves the
    // remaining labels as they are.
    for (int i = 0; i < 4 && i < folders->size(); ++i)
        m_label[i]->setText(folders->at(i));
}

QString frmDirectories::currentFolder() const
{
    return m_folder->text();
}
void frmDirectories::setCurrentFolder(const QString &folder)
{
    m_folder->setText(folder);
}

void frmDirectories::chooseFolder()
{
    // When the picker gives back no folder, the field keeps the one it had.
    if (const auto folder = ui::folderBox(QStringLiteral("Directory"), currentFolder()))
        setCurrentFolder(QDir::toNativeSeparators(*folder));
}

// Works on the folder in the field: a problem with it or any answer but Yes ends the call with
// nothing stored.
void frmDirectories::setArea(int area)
{
    const QString path = currentFolder();
    if (const auto problem = settings::DirectoryProblem(area, path)) {
        ui::msgBox(*problem);
        return;
    }
    const QString question = settings::DirectoryAreaCaptions().at(area) + QStringLiteral(" to: \r") + path;
    if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::Question) != ui::Button::Yes)
        return;
    ErrorGuard guard(QStringLiteral("frmDirectories.cmdSetDir_Click"));
    guard.step([&] { settings::SaveFavoriteDirectory(*gSysDB, area, path); });
    // The label follows only a save that succeeded, so after a failure it still shows the earlier
    // folder.
    if (!guard.failed())
        m_label[area]->setText(path);
}

void ShowDirectoryPreferences(QWidget *parent)
{
    frmDirectories dialog(parent);
    ui::runModal(dialog);
}

} // namespace zt
