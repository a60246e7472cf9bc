#include "conversion/reencodage.h"

#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <QFileInfo>

namespace onde {

void doEncodage(const QString& NomFic, Encodage Encodage) {
    if (!QFileInfo::exists(NomFic))
        return;
    // An encoding left unset means the ANSI code page.
    const onde::Encodage cible =
        Encodage == onde::Encodage::Utf8 ? onde::Encodage::Utf8 : onde::Encodage::Ansi;
    try {
        // A block of lines at a time, so that a large book is never held whole in memory,
        // through a temporary file and a rename, so that a failure leaves the book whole.
        LecteurLignes lecteur(NomFic);
        FichierRemplace sortie(NomFic);
        Lignes bloc;
        while (lecteur.suivant(bloc)) {
            TexteEncode texte(cible, false);
            for (qsizetype i = 0; i < bloc.size(); ++i)
                texte.ajouterLigne(bloc[i]);
            sortie.ecrire(texte.octets());
        }
        sortie.valider();
    } catch (...) {
        throw Erreur(QStringLiteral("Erreur lors du traitement du fichier ") + NomFic);
    }
}

} // namespace onde
