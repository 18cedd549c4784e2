#include "app/desk.h"
#include "core/config.h"
#include "core/formats.h"
#include "core/toolkittexts.h"
#include "login/uLogin.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::pinCNumbers();
    core::installToolkitTexts();
    // The title names the program; every plain message box is captioned with it.
    QApplication::setApplicationName(QStringLiteral("Tabungan"));
    QApplication::setOrganizationName(QStringLiteral("BPR KORVENA"));
    // Only the login window's "Keluar" (or closing it) ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale::system());
    core::DateSettings::resetToLocale();
    Config::instance().load();

    desk::createObjects();
    frmLogin->show();
    const int result = app.exec();
    desk::destroyObjects();
    return result;
}
