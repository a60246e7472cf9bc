#include "books/ldif.h"

#include "platform/fichier_texte.h"

#include <cmath>
#include <cstdint>

namespace onde {

namespace {

// Day 0 of the LDIF day count.
const QDate jourZero(1899, 12, 30);

} // namespace

void EcrireLigne(EcrivainLignes& carnet, QStringView texte) {
    carnet.ecrireLigne(texte);
}

double JoursDepuis1899(const QDateTime& momentLocal) {
    // The wall-clock date and time as shown, so that the count follows the local
    // calendar (it steps with daylight-saving time).
    const double jours = double(jourZero.daysTo(momentLocal.date()));
    return jours + double(momentLocal.time().msecsSinceStartOfDay()) / 86400000.0;
}

QString HorodatageLDIF(double moment) {
    const double secondes = (moment - 426.15) * 86400.0;
    // Nearest integer, a half-way value going to the even one; done by hand so that
    // no floating-point rounding mode set elsewhere can change it.
    double arrondi = std::floor(secondes);
    const double reste = secondes - arrondi; // exact
    if (reste > 0.5 || (reste == 0.5 && std::fmod(arrondi, 2.0) != 0.0))
        arrondi += 1.0;
    return QString::number(static_cast<std::int64_t>(arrondi));
}

void EcrireFicheLDIF(EcrivainLignes& carnet, const TParent& contact, const OptionsFiche& options,
                     const Horloge& horloge) {
    carnet.ecrireLigne({u"dn: cn=", contact.patronyme, u" +mail=", contact.mél});
    carnet.ecrireLigne(u"objectclass: top");
    carnet.ecrireLigne(u"objectclass: person");
    carnet.ecrireLigne(u"objectclass: organizationalPerson");
    carnet.ecrireLigne(u"objectclass: inetOrgPerson");
    carnet.ecrireLigne(u"objectclass: mozillaAbPersonAlpha");
    if (options.nomEnfant) {
        carnet.ecrireLigne({u"cn:  ", contact.enfants});
        carnet.ecrireLigne({u"mozillaNickname: ", contact.patronyme});
    } else {
        carnet.ecrireLigne({u"givenName: ", contact.prénom});
        carnet.ecrireLigne({u"sn: ", contact.nom});
        carnet.ecrireLigne({u"cn:  ", contact.patronyme});
        carnet.ecrireLigne({u"mozillaNickname: ", contact.enfants});
        carnet.ecrireLigne({u"description: ", contact.enfants});
    }
    carnet.ecrireLigne({u"mail:  ", contact.mél});
    carnet.ecrireLigne({u"modifytimestamp: ", HorodatageLDIF(JoursDepuis1899(horloge()))});
    if (options.complet()) {
        carnet.ecrireLigne({u"telephoneNumber: ", contact.téléphone_travail});
        carnet.ecrireLigne({u"homePhone: ", contact.téléphone_maison});
        carnet.ecrireLigne({u"mobile: ", contact.téléphone_portable});
        carnet.ecrireLigne({u"mozillaHomeStreet: ", contact.adresse});
        carnet.ecrireLigne({u"mozillaHomeLocalityName: ", contact.commune});
        carnet.ecrireLigne({u"mozillaHomePostalCode: ", contact.code_postal});
        carnet.ecrireLigne({u"mozillaHomeCountryName: ", contact.pays});
    }
    carnet.ecrireLigne(QStringView());
}

} // namespace onde
