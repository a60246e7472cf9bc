#include "ligne_commande.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// A progress line only for a person watching: not in a file, a pipe or a log.
bool ErreursSurUnTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("onde2carnet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ONDE_VERSION));
    QTextStream sortie(stdout);
    QTextStream erreurs(stderr);
    onde::cli::Progression progression;
    progression.active = ErreursSurUnTerminal();
    return onde::cli::ExecuterLigneCommande(QCoreApplication::arguments(), sortie, erreurs,
                                            progression);
}
