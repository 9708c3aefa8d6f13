// Zentally: the business side of a sports club.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentally"));
    QApplication::setOrganizationName(QStringLiteral("Zentally"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zentally - No Database Open"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
