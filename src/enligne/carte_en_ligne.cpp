#include "enligne/carte_en_ligne.h"

#include "books/vcard.h"
#include "enligne/uid.h"
#include "platform/fichier_texte.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringList>

namespace onde {

namespace {

// A text value as vCard wants it: backslash, comma and semicolon escaped.
QString Echapper(QString texte) {
    texte.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    texte.replace(QLatin1Char(','), QLatin1String("\\,"));
    texte.replace(QLatin1Char(';'), QLatin1String("\\;"));
    texte.replace(QLatin1Char('\r'), QString());
    texte.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return texte;
}

// The book's lines as vCard 3.0 spells them.
QByteArray EnVersion3(const QByteArray& carte) {
    QList<QByteArray> lignes = carte.split('\n');
    for (QByteArray& ligne : lignes) {
        if (ligne.startsWith("VERSION:"))
            ligne = "VERSION:3.0\r";
        else if (ligne.startsWith("EMAIL;PREF=1:"))
            ligne.replace(0, 13, "EMAIL;TYPE=INTERNET,PREF:");
        else if (ligne.startsWith("TEL;TYPE=") || ligne.startsWith("ADR;TYPE=")) {
            // 3.0 has no VALUE=TEXT for a phone, and spells its types in capitals
            const qsizetype deuxPoints = ligne.indexOf(':');
            ligne =
                ligne.left(deuxPoints).replace(";VALUE=TEXT", "").toUpper() + ligne.mid(deuxPoints);
        }
    }
    return lignes.join('\n');
}

} // namespace

CarteEnLigne FaireCarteEnLigne(const TParent& contact, const OptionsFiche& options,
                               VersionVCard version) {
    CarteEnLigne carte;
    carte.uuid = UuidDePersonne(contact);
    carte.nomRessource = NomDeRessource(carte.uuid);
    carte.nom = options.nomEnfant ? contact.enfants : contact.prénom + u' ' + contact.nom;

    EcrivainLignes lignes(Encodage::Utf8);
    EcrireFicheVCF(lignes, contact, options);
    QByteArray octets = lignes.prendre();
    // the book's last line, END:VCARD, comes after the program's own
    octets.chop(qsizetype(sizeof("END:VCARD\r\n") - 1));
    if (version == VersionVCard::V3)
        octets = EnVersion3(octets);

    EcrivainLignes ajout(Encodage::Utf8);
    ajout.ecrireLigne({u"UID:", UidDeCarte(carte.uuid)});
    QStringList classes;
    for (const QString& classe : contact.classe.split(QStringLiteral(" * "), Qt::SkipEmptyParts))
        if (!classes.contains(classe.trimmed()) && !classe.trimmed().isEmpty())
            classes << classe.trimmed();
    if (!classes.isEmpty()) {
        for (QString& classe : classes)
            classe = Echapper(classe);
        ajout.ecrireLigne({u"CATEGORIES:", classes.join(QLatin1Char(','))});
    }
    octets += ajout.prendre();
    carte.empreinte =
        QCryptographicHash::hash(octets + "END:VCARD\r\n", QCryptographicHash::Sha256).toHex();
    octets += "X-ONDE-EMPREINTE:" + carte.empreinte + "\r\nEND:VCARD\r\n";
    carte.octets = std::move(octets);
    return carte;
}

std::vector<CarteEnLigne> CartesDuCarnet(const std::vector<TParent>& contacts,
                                         const OptionsFiche& options, VersionVCard version) {
    std::vector<CarteEnLigne> cartes;
    QHash<QUuid, size_t> places;
    for (const TParent& contact : contacts) {
        CarteEnLigne carte = FaireCarteEnLigne(contact, options, version);
        const auto place = places.constFind(carte.uuid);
        if (place != places.cend()) {
            cartes[*place] = std::move(carte);
            continue;
        }
        places.insert(carte.uuid, cartes.size());
        cartes.push_back(std::move(carte));
    }
    return cartes;
}

} // namespace onde
