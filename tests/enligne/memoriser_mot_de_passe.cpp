// Puts an online book's password into the system's keyring, or takes it out, through the
// programs' own keyring library: the Windows checks then run onde2carnet.exe against it
// (packaging/windows/envoi_radicale.py). The password comes on stdin, never as an argument.
//   memoriser_mot_de_passe URL USER < PASSWORD
//   memoriser_mot_de_passe --oublier URL USER
#include "enligne/trousseau.h"

#include <QCoreApplication>
#include <QStringList>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool oublier = !args.isEmpty() && args.first() == QLatin1String("--oublier");
    if (oublier)
        args.removeFirst();
    if (args.size() != 2) {
        std::cerr << "usage : memoriser_mot_de_passe [--oublier] URL UTILISATEUR "
                     "< MOT_DE_PASSE\n";
        return 2;
    }
    if (oublier) {
        onde::OublierMotDePasse(QUrl(args[0]), args[1]);
    } else {
        std::string ligne;
        std::getline(std::cin, ligne);
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.pop_back();
        onde::MemoriserMotDePasse(QUrl(args[0]), args[1], QString::fromStdString(ligne));
    }
    const QString erreur = onde::ErreurTrousseau();
    if (!erreur.isEmpty()) {
        std::cerr << erreur.toStdString() << '\n';
        return 1;
    }
    return 0;
}
