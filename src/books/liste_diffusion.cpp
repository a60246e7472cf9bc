#include "books/liste_diffusion.h"

#include "platform/fichier_texte.h"
#include "platform/lignes.h"

namespace onde {

void EcrireListeDiffusion(const QString& nomFichier, const QString& nomListe) {
    // The book is read twice, a block of lines at a time, so that a large one is never
    // held whole in memory: once for the members, once to copy it behind the list.
    // A member is an entry's first line with an "@" anywhere on it: an "@" in the name
    // counts as well as one in the address.
    TexteEncode membres(Encodage::Utf8, false);
    bool aucunMembre = true;
    {
        LecteurLignes lecteur(nomFichier);
        Lignes bloc;
        while (lecteur.suivant(bloc)) {
            for (qsizetype i = 0; i < bloc.size(); ++i) {
                const QStringView ligne = bloc[i];
                if (ligne.startsWith(u"dn:") && ligne.contains(u'@')) {
                    membres.ajouterLigne(
                        ligne.toString().replace(QStringLiteral("dn:"), QStringLiteral("member:")));
                    aucunMembre = false;
                }
            }
        }
    }
    if (aucunMembre)
        return; // the book stays as it is, byte for byte

    TexteEncode tete(Encodage::Utf8, true);
    tete.ajouterLigne(QStringLiteral("dn: cn=") + nomListe);
    tete.ajouterLigne(u"objectclass: top");
    tete.ajouterLigne(u"objectclass: groupOfNames");
    tete.ajouterLigne(QStringLiteral("cn: ") + nomListe);

    LecteurLignes lecteur(nomFichier);
    FichierRemplace sortie(nomFichier);
    sortie.ecrire(tete.octets());
    sortie.ecrire(membres.octets());
    sortie.ecrire("\r\n");
    Lignes bloc;
    while (lecteur.suivant(bloc)) {
        TexteEncode texte(Encodage::Utf8, false);
        for (qsizetype i = 0; i < bloc.size(); ++i)
            texte.ajouterLigne(bloc[i]);
        sortie.ecrire(texte.octets());
    }
    sortie.valider();
}

} // namespace onde
