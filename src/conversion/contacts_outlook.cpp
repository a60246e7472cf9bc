#include "conversion/contacts_outlook.h"

#include "conversion/conversion.h"
#include "platform/erreur.h"

#include <QDir>

namespace onde {

BilanOutlook EcrireContactsOutlook(const ParametresRun& parametres, const ExtractionLue& extraction,
                                   CibleOutlook cible, const QString& chemin) {
    const ContactsDuCarnet lus = ContactsDuCarnetVCard(parametres, extraction);
    // a file that lacks the contacts after a bad row would pass for the whole school
    if (!lus.entiers)
        throw Erreur(QStringLiteral("Les contacts pour Outlook n'ont pas été enregistrés : "
                                    "l'extraction « %1 » n'a pas pu être lue en entier.")
                         .arg(QDir::toNativeSeparators(parametres.source)),
                     lus.cause);
    BilanOutlook bilan;
    bilan.contacts = qsizetype(lus.contacts.size());
    bilan.abimes = EnregistrerContactsOutlook(chemin, lus.contacts, parametres.fiche, cible);
    return bilan;
}

} // namespace onde
