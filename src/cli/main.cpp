#include "ligne_commande.h"

#include <QCoreApplication>
#include <QTextStream>

#ifdef Q_OS_WIN
#include "console_windows.h"

#include <qt_windows.h>
#else
#include <cstdio>
#endif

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
    return onde::cli::ExecuterLigneCommande(QCoreApplication::arguments(), sortie, erreurs);
}
