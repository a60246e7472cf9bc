#include "ligne_commande.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <clocale>
#include <cstring>
#include <memory>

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
    // The class sheets draw their text with Qt's fonts, which need a GUI application; no
    // window is ever shown, so no display is needed either.
    bool fiches = false;
    for (int i = 1; i < argc; ++i)
        fiches = fiches || std::strncmp(argv[i], "--fiches", 8) == 0;
#ifndef Q_OS_WIN
    if (fiches && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    std::unique_ptr<QCoreApplication> app;
    if (fiches)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Qt takes the C library's locale from the system; a French decimal comma would reach
    // what any library prints into our files.
    std::setlocale(LC_NUMERIC, "C");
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
