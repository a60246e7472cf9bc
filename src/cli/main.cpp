#include "ligne_commande.h"

#include <QCoreApplication>
#include <QTextStream>

#ifdef Q_OS_WIN
#include "console_windows.h"

#include <qt_windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace {

// A progress line only for a person watching: not in a file, a pipe or a log.
bool ErreursSurUnTerminal() {
#ifdef Q_OS_WIN
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("onde2carnet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ONDE_VERSION));
#ifdef Q_OS_WIN
    // The C library would print UTF-8 in the console's code page: accents garbled.
    onde::cli::SortieWindows sortieWindows(GetStdHandle(STD_OUTPUT_HANDLE));
    onde::cli::SortieWindows erreursWindows(GetStdHandle(STD_ERROR_HANDLE));
    QTextStream sortie(&sortieWindows);
    QTextStream erreurs(&erreursWindows);
#else
    QTextStream sortie(stdout);
    QTextStream erreurs(stderr);
#endif
    onde::cli::Progression progression;
    progression.active = ErreursSurUnTerminal();
    return onde::cli::ExecuterLigneCommande(QCoreApplication::arguments(), sortie, erreurs,
                                            progression);
}
