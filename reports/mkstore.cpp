// Creates the workstation's local store: tabungan-mkstore FOLDER BRANCH
#include "core/config.h"
#include "core/dataerror.h"
#include "reports/stagingtables.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly a folder and a branch after the program name; anything else prints the usage and
    // exits with status 2.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tabungan-mkstore FOLDER BRANCH\n");
        return 2;
    }
    // Set as an absolute path and created with any missing parents before the store is built.
    Config::instance().localStore = QDir(args[1]).absolutePath();
    QDir().mkpath(Config::instance().localStore);
    try {
        staging::createStore(args[2]);
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
