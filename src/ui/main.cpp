#include "extraction/entetes.h"
#include "pilotage/reglages.h"
#include "tconvertisseur.h"
#include "traductions.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>

#include <clocale>

namespace {

// A screen reader looks for the application's window among frames; Qt announces a
// plain top-level widget as a filler.
QAccessibleInterface* FenetreAccessible(const QString&, QObject* objet) {
    if (auto* fenetre = qobject_cast<TConvertisseur*>(objet))
        return new QAccessibleWidget(fenetre, QAccessible::Window);
    return nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    onde::EntetesConnues();

    // The window has no command line: Qt is given none of what the program was started
    // with (-reverse, -qwindowgeometry, -style…), only its name.
    int aucunArgument = argc > 0 ? 1 : 0;
    QApplication application(aucunArgument, argv);
    // Qt takes the C library's locale from the system; a French decimal comma would reach
    // what any library prints into our files.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("convertisseur"));
    QApplication::setApplicationVersion(QStringLiteral(ONDE_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ressources/icone.png")));
    onde::InstallerTraductions();
    QAccessible::installFactory(FenetreAccessible);

    TConvertisseur Convertisseur(onde::CheminReglagesDuProgramme());
    Convertisseur.Demarrer();
    Convertisseur.show();
    return application.exec();
}
