#pragma once
// frmLanguage ("Translations"): the English text of every report word or
// phrase beside one language's translation, the club's report language, and
// the road to frmNewLang ("New Language"), which adds a language as a copy
// of another.
#include "languages/translations.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace zt {

class frmLanguage : public QDialog
{
    Q_OBJECT
public:
    frmLanguage(bool forWords, QWidget *parent = nullptr);

    // Loads the language list and the current language's translations;
    // false (after its message) when there is nothing to show.
    bool FormLoad();
    // OK: saves edited translations, copies the language's rows into the
    // report work database and keeps a changed language in the club settings.
    void cmdOk_Click();
    // Picking another language (asks to save edits first).
    void languageChosen(const QString &language);
    void openNewLanguage();

    QComboBox *languageList() const { return m_languages; }
    bool edited() const { return m_edited; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadTranslations();
    void cellChanged(int row, int column);
    void saveTranslations();

    bool m_forWords;
    QString m_openingLanguage;
    QList<lang::TranslationEntry> m_entries;
    QTableWidget *m_grid = nullptr;
    QComboBox *m_languages = nullptr;
    bool m_loading = true;
    bool m_edited = false;
    bool m_closing = false;
};

class frmNewLang : public QDialog
{
    Q_OBJECT
public:
    frmNewLang(const QStringList &languages, QWidget *parent = nullptr);

    // OK: checks the name, asks, then adds the language.
    void cmdOk_Click();
    // The language added, empty when none.
    QString added() const { return m_added; }

private:
    QLineEdit *m_name = nullptr;
    QComboBox *m_template = nullptr;
    QLabel *m_status = nullptr; // "SSPanel1": what the copy is adding
    QStringList m_languages;
    QString m_added;
};

// Set-up > Language Preferences > Words and Phrases.
void RegisterLanguageCommands();

} // namespace zt
