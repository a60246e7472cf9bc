#include "ligne_commande.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("onde2carnet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ONDE_VERSION));
    QTextStream sortie(stdout);
    QTextStream erreurs(stderr);
    return onde::cli::ExecuterLigneCommande(QCoreApplication::arguments(), sortie, erreurs);
}
