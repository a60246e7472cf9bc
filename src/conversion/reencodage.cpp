#include "conversion/reencodage.h"

#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <QFileInfo>

namespace onde {

void doEncodage(const QString& NomFic, Encodage Encodage) {
    if (!QFileInfo::exists(NomFic))
        return;
    try {
        const Lignes lignes = ChargerLignes(NomFic);
        // An encoding left unset means the ANSI code page.
        TexteEncode texte(
            Encodage == onde::Encodage::Utf8 ? onde::Encodage::Utf8 : onde::Encodage::Ansi, false);
        for (qsizetype i = 0; i < lignes.size(); ++i)
            texte.ajouterLigne(lignes[i]);
        try {
            // Through a temporary file and a rename: a failure leaves the book whole.
            EnregistrerFichier(NomFic, texte.octets());
        } catch (...) {
            throw Erreur(QStringLiteral("Erreur à l'encodage du fichier ") + NomFic);
        }
    } catch (...) {
        throw Erreur(QStringLiteral("Erreur lors du traitement du fichier ") + NomFic);
    }
}

} // namespace onde
