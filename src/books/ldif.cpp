#include "books/ldif.h"

#include "books/ldif_interne.h"
#include "books/liste_diffusion.h"
#include "platform/fichier_texte.h"
#include "platform/texte.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace onde {

namespace {

// Day 0 of the LDIF day count.
const QDate jourZero(1899, 12, 30);

// Hands the entry's first line, in pieces, to `f`: the one line that can give a list
// member, the same for the entry and for its member.
template <typename F> auto AvecLigneDn(const ContactEmprunte& contact, F&& f) {
    return f({Litteral(u"dn: cn="), contact.patronyme, Litteral(u" +mail="), contact.mél});
}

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

namespace {

std::int64_t SecondesLDIF(double moment) {
    const double secondes = (moment - 426.15) * 86400.0;
    // Nearest integer, a half-way value going to the even one; done by hand so that
    // no floating-point rounding mode set elsewhere can change it.
    double arrondi = std::floor(secondes);
    const double reste = secondes - arrondi; // exact
    if (reste > 0.5 || (reste == 0.5 && std::fmod(arrondi, 2.0) != 0.0))
        arrondi += 1.0;
    return static_cast<std::int64_t>(arrondi);
}

} // namespace

QString HorodatageLDIF(double moment) {
    return QString::number(SecondesLDIF(moment));
}

void EcrireFicheLDIF(EcrivainLignes& carnet, const ContactEmprunte& contact,
                     const OptionsFiche& options, const Horloge& horloge) {
    AvecLigneDn(contact,
                [&](std::initializer_list<QStringView> ligne) { carnet.ecrireLigne(ligne); });
    carnet.ecrireOctets("objectclass: top\r\n"
                        "objectclass: person\r\n"
                        "objectclass: organizationalPerson\r\n"
                        "objectclass: inetOrgPerson\r\n"
                        "objectclass: mozillaAbPersonAlpha\r\n");
    if (options.nomEnfant) {
        carnet.ecrireLigne({Litteral(u"cn:  "), contact.enfants});
        carnet.ecrireLigne({Litteral(u"mozillaNickname: "), contact.patronyme});
    } else {
        carnet.ecrireLigne({Litteral(u"givenName: "), contact.prénom});
        carnet.ecrireLigne({Litteral(u"sn: "), contact.nom});
        carnet.ecrireLigne({Litteral(u"cn:  "), contact.patronyme});
        carnet.ecrireLigne({Litteral(u"mozillaNickname: "), contact.enfants});
        carnet.ecrireLigne({Litteral(u"description: "), contact.enfants});
    }
    carnet.ecrireLigne({Litteral(u"mail:  "), contact.mél});
    {
        // ASCII, which every encoding spells alike: no text is made for it
        char ligne[64] = "modifytimestamp: ";
        constexpr size_t Debut = sizeof "modifytimestamp: " - 1;
        char* fin = std::to_chars(ligne + Debut, ligne + sizeof ligne - 2,
                                  SecondesLDIF(JoursDepuis1899(horloge())))
                        .ptr;
        *fin++ = '\r';
        *fin++ = '\n';
        carnet.ecrireOctets(QByteArrayView(ligne, fin - ligne));
    }
    if (options.complet()) {
        carnet.ecrireLigne({Litteral(u"telephoneNumber: "), contact.téléphone_travail});
        carnet.ecrireLigne({Litteral(u"homePhone: "), contact.téléphone_maison});
        carnet.ecrireLigne({Litteral(u"mobile: "), contact.téléphone_portable});
        carnet.ecrireLigne({Litteral(u"mozillaHomeStreet: "), contact.adresse});
        carnet.ecrireLigne({Litteral(u"mozillaHomeLocalityName: "), contact.commune});
        carnet.ecrireLigne({Litteral(u"mozillaHomePostalCode: "), contact.code_postal});
        carnet.ecrireLigne({Litteral(u"mozillaHomeCountryName: "), contact.pays});
    }
    carnet.ecrireLigne(QStringView());
}

bool AjouterMembreLDIF(const ContactEmprunte& contact, EcrivainLignes& membres,
                       TextesMembre& textes) {
    return AvecLigneDn(contact, [&](std::initializer_list<QStringView> ligne) {
        return AjouterMembre(ligne, membres, textes);
    });
}

} // namespace onde
