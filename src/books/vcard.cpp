#include "books/vcard.h"

#include "platform/fichier_texte.h"

namespace onde {

namespace {

// The street without the blanks and control characters (below code 33) around it.
QStringView SansBlancsAutour(QStringView texte) {
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte[debut].unicode() < 33)
        ++debut;
    while (fin > debut && texte[fin - 1].unicode() < 33)
        --fin;
    return texte.sliced(debut, fin - debut);
}

} // namespace

void EcrireFicheVCF(EcrivainLignes& fichier, const TParent& contact, const OptionsFiche& options) {
    fichier.ecrireLigne(u"BEGIN:VCARD");
    fichier.ecrireLigne(u"VERSION:4.0");
    fichier.ecrireLigne({u"EMAIL;PREF=1:", contact.mél});
    if (options.nomEnfant) {
        fichier.ecrireLigne({u"FN:", contact.enfants});
        fichier.ecrireLigne({u"NICKNAME:", contact.patronyme});
        fichier.ecrireLigne({u"NOTE:", contact.patronyme});
        fichier.ecrireLigne({u"N:", contact.enfants});
    } else {
        fichier.ecrireLigne({u"FN:", contact.prénom, u" ", contact.nom});
        fichier.ecrireLigne({u"NICKNAME:", contact.enfants});
        fichier.ecrireLigne({u"NOTE:", contact.enfants});
        fichier.ecrireLigne(
            {u"N:", contact.nom, u";", contact.prénom, u";;", contact.civilité, u";"});
    }
    if (options.complet()) {
        fichier.ecrireLigne({u"ADR;TYPE=home:;;", SansBlancsAutour(contact.adresse), u";",
                             contact.commune, u";;", contact.code_postal, u";"});
        fichier.ecrireLigne({u"TEL;TYPE=home;VALUE=TEXT:", contact.téléphone_maison});
        fichier.ecrireLigne({u"TEL;TYPE=work;VALUE=TEXT:", contact.téléphone_travail});
        fichier.ecrireLigne({u"TEL;TYPE=cell;VALUE=TEXT:", contact.téléphone_portable});
    }
    fichier.ecrireLigne(u"END:VCARD");
}

} // namespace onde
