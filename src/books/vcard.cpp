#include "books/vcard.h"

#include "platform/fichier_texte.h"
#include "platform/texte.h"

namespace onde {

QStringView RueDeLaCarte(QStringView texte) {
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte[debut].unicode() < 33)
        ++debut;
    while (fin > debut && texte[fin - 1].unicode() < 33)
        --fin;
    return texte.sliced(debut, fin - debut);
}

void EcrireFicheVCF(EcrivainLignes& fichier, const ContactEmprunte& contact,
                    const OptionsFiche& options) {
    fichier.ecrireLigne(Litteral(u"BEGIN:VCARD"));
    fichier.ecrireLigne(Litteral(u"VERSION:4.0"));
    fichier.ecrireLigne({Litteral(u"EMAIL;PREF=1:"), contact.mél});
    if (options.nomEnfant) {
        fichier.ecrireLigne({Litteral(u"FN:"), contact.enfants});
        fichier.ecrireLigne({Litteral(u"NICKNAME:"), contact.patronyme});
        fichier.ecrireLigne({Litteral(u"NOTE:"), contact.patronyme});
        fichier.ecrireLigne({Litteral(u"N:"), contact.enfants});
    } else {
        fichier.ecrireLigne({Litteral(u"FN:"), contact.prénom, Litteral(u" "), contact.nom});
        fichier.ecrireLigne({Litteral(u"NICKNAME:"), contact.enfants});
        fichier.ecrireLigne({Litteral(u"NOTE:"), contact.enfants});
        fichier.ecrireLigne({Litteral(u"N:"), contact.nom, Litteral(u";"), contact.prénom,
                             Litteral(u";;"), contact.civilité, Litteral(u";")});
    }
    if (options.complet()) {
        fichier.ecrireLigne({Litteral(u"ADR;TYPE=home:;;"), RueDeLaCarte(contact.adresse),
                             Litteral(u";"), contact.commune, Litteral(u";;"), contact.code_postal,
                             Litteral(u";")});
        fichier.ecrireLigne({Litteral(u"TEL;TYPE=home;VALUE=TEXT:"), contact.téléphone_maison});
        fichier.ecrireLigne({Litteral(u"TEL;TYPE=work;VALUE=TEXT:"), contact.téléphone_travail});
        fichier.ecrireLigne({Litteral(u"TEL;TYPE=cell;VALUE=TEXT:"), contact.téléphone_portable});
    }
    fichier.ecrireLigne(Litteral(u"END:VCARD"));
}

} // namespace onde
