#include "books/liste_diffusion.h"

#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <vector>

namespace onde {

void EcrireListeDiffusion(const QString& nomFichier, const QString& nomListe) {
    const Lignes lignes = ChargerLignes(nomFichier);

    // A member is an entry's first line with an "@" anywhere on it: an "@" in the name
    // counts as well as one in the address.
    std::vector<QString> membres;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const QStringView ligne = lignes[i];
        if (ligne.startsWith(u"dn:") && ligne.contains(u'@'))
            membres.push_back(
                ligne.toString().replace(QStringLiteral("dn:"), QStringLiteral("member:")));
    }
    if (membres.empty())
        return; // the book stays as it is, byte for byte

    TexteEncode texte(Encodage::Utf8, true);
    texte.ajouterLigne(QStringLiteral("dn: cn=") + nomListe);
    texte.ajouterLigne(u"objectclass: top");
    texte.ajouterLigne(u"objectclass: groupOfNames");
    texte.ajouterLigne(QStringLiteral("cn: ") + nomListe);
    for (const QString& membre : membres)
        texte.ajouterLigne(membre);
    texte.ajouterLigne(QStringView());
    for (qsizetype i = 0; i < lignes.size(); ++i)
        texte.ajouterLigne(lignes[i]);

    EnregistrerFichier(nomFichier, texte.octets());
}

} // namespace onde
