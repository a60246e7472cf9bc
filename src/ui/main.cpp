#include "extraction/entetes.h"
#include "tconvertisseur.h"
#include "traductions.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    onde::EntetesConnues();

    // The window has no command line: Qt is given none of what the program was started
    // with (-reverse, -qwindowgeometry, -style…), only its name.
    int aucunArgument = argc > 0 ? 1 : 0;
    QApplication application(aucunArgument, argv);
    QApplication::setApplicationName(QStringLiteral("convertisseur"));
    QApplication::setApplicationVersion(QStringLiteral(ONDE_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ressources/icone.png")));
    onde::InstallerTraductions();

    TConvertisseur Convertisseur;
    Convertisseur.Demarrer();
    Convertisseur.show();
    return application.exec();
}
