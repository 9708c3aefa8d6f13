#pragma once
// The Favorite Directories dialog: a folder chosen with the folder picker
// becomes, area by area, the folder in which the Import, Export, Backup and
// Restore To choosers start. Each area is stored as soon as it is confirmed.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zt {

class frmDirectories : public QDialog
{
    Q_OBJECT
public:
    explicit frmDirectories(QWidget *parent = nullptr);

    // Shows the four stored folders in the area labels.
    void LoadFields();
    // The folder the area buttons set; starts at the club database's folder.
    QString currentFolder() const;
    void setCurrentFolder(const QString &folder);

private:
    void chooseFolder();
    void setArea(int area);

    QLineEdit *m_folder;
    QPushButton *m_browse;
    QPushButton *m_area[4];
    QLabel *m_label[4];
};

void ShowDirectoryPreferences(QWidget *parent);

} // namespace zt
