#include "books/outlook.h"

#include "books/vcard.h"
#include "platform/chemins.h"
#include "platform/encodage.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/texte.h"

#include <QDir>
#include <QSet>

#include <array>

namespace onde {

namespace {

enum class Champ {
    Titre,
    Prenom,
    Nom,
    Surnom,
    Rue,
    Ville,
    CodePostal,
    TelBureau,
    TelDomicile,
    TelMobile,
    Categories,
    Mel,
    Notes,
};

// The columns, in the order of Outlook's own export, under the names each reader maps by
// itself. The classic Outlook exports no nickname.
struct Colonne {
    Champ champ;
    const char16_t* francais; // nullptr: not in the French file
    const char16_t* anglais;
};
constexpr std::array<Colonne, 13> Colonnes = {{
    {Champ::Titre, u"Titre", u"Title"},
    {Champ::Prenom, u"Prénom", u"First Name"},
    {Champ::Nom, u"Nom", u"Last Name"},
    {Champ::Surnom, nullptr, u"Nickname"},
    {Champ::Rue, u"Rue (domicile)", u"Home Street"},
    {Champ::Ville, u"Ville (domicile)", u"Home City"},
    {Champ::CodePostal, u"Code postal (domicile)", u"Home Postal Code"},
    {Champ::TelBureau, u"Téléphone (bureau)", u"Business Phone"},
    {Champ::TelDomicile, u"Téléphone (domicile)", u"Home Phone"},
    {Champ::TelMobile, u"Tél. mobile", u"Mobile Phone"},
    {Champ::Categories, u"Catégories", u"Categories"},
    {Champ::Mel, u"Adresse de messagerie", u"E-mail Address"},
    {Champ::Notes, u"Notes", u"Notes"},
}};

// What the contact's card carries in the column's place.
QString Valeur(Champ champ, const TParent& c, const OptionsFiche& options) {
    const bool complet = options.complet();
    switch (champ) {
    case Champ::Titre:
        return options.nomEnfant ? QString() : c.civilité;
    case Champ::Prenom:
        return options.nomEnfant ? QString() : c.prénom;
    case Champ::Nom:
        // a card named after the child carries the children as its one name
        return options.nomEnfant ? c.enfants : c.nom;
    case Champ::Surnom:
    case Champ::Notes:
        return options.nomEnfant ? c.patronyme : c.enfants;
    case Champ::Rue:
        return complet ? RueDeLaCarte(c.adresse).toString() : QString();
    case Champ::Ville:
        return complet ? c.commune : QString();
    case Champ::CodePostal:
        return complet ? c.code_postal : QString();
    case Champ::TelBureau:
        return complet ? c.téléphone_travail : QString();
    case Champ::TelDomicile:
        return complet ? c.téléphone_maison : QString();
    case Champ::TelMobile:
        return complet ? c.téléphone_portable : QString();
    case Champ::Categories:
        return CategoriesOutlook(c).join(u';');
    case Champ::Mel:
        return c.mél;
    }
    return {};
}

// A field between quotation marks, its own doubled, as the classic Outlook exports it.
QString Cite(const QString& texte) {
    QString cite = texte;
    cite.replace(u'"', QStringLiteral("\"\""));
    return u'"' + cite + u'"';
}

// A field with nothing that the web import would misread, since it takes no quotation
// mark: a quotation mark becomes an apostrophe; a comma, a line break and the blanks
// around them one blank, as a postal address is written without punctuation.
QString SansGuillemets(const QString& texte) {
    QString propre;
    propre.reserve(texte.size());
    bool coupure = false; // a comma or a line break met, its blank not written yet
    for (const QChar c : texte) {
        if (c == u',' || c == u'\r' || c == u'\n') {
            while (propre.endsWith(u' '))
                propre.chop(1);
            coupure = true;
            continue;
        }
        if (coupure) {
            if (c == u' ')
                continue;
            propre += u' ';
            coupure = false;
        }
        propre += c == u'"' ? QChar(u'\'') : c;
    }
    if (coupure)
        propre += u' ';
    return propre;
}

QString Ligne(const QStringList& champs, CibleOutlook cible) {
    QStringList ecrits;
    ecrits.reserve(champs.size());
    for (const QString& champ : champs)
        ecrits << (cible == CibleOutlook::Francais ? Cite(champ) : SansGuillemets(champ));
    return ecrits.join(u',') + QStringLiteral("\r\n");
}

bool Colonnee(const Colonne& colonne, CibleOutlook cible) {
    return cible == CibleOutlook::Web || colonne.francais;
}

} // namespace

QString NomCibleOutlook(CibleOutlook cible) {
    return cible == CibleOutlook::Francais ? QStringLiteral("Outlook (français)")
                                           : QStringLiteral("Outlook.com et nouvel Outlook");
}

QStringList CategoriesOutlook(const TParent& contact) {
    QStringList categories;
    for (QString classe : contact.classe.split(QStringLiteral(" * "), Qt::SkipEmptyParts)) {
        classe = classe.trimmed();
        classe.replace(u',', u'/');
        classe.replace(u';', u'/');
        if (!classe.isEmpty() && !categories.contains(classe))
            categories << classe;
    }
    return categories;
}

QByteArray OctetsContactsOutlook(const std::vector<TParent>& contacts, const OptionsFiche& options,
                                 CibleOutlook cible, QStringList* abimes) {
    QStringList entete;
    for (const Colonne& colonne : Colonnes)
        if (Colonnee(colonne, cible))
            entete << QString::fromUtf16(cible == CibleOutlook::Francais ? colonne.francais
                                                                         : colonne.anglais);
    QByteArray octets;
    const auto ecrire = [&](const QString& ligne) {
        if (cible == CibleOutlook::Web) {
            EncoderUtf8(ligne, octets);
            return true;
        }
        return EncoderWindows1252(ligne, octets);
    };
    if (cible == CibleOutlook::Web)
        octets += BomUtf8;
    ecrire(Ligne(entete, cible));
    QSet<QString> nommes;
    for (const TParent& contact : contacts) {
        QStringList champs;
        for (const Colonne& colonne : Colonnes)
            if (Colonnee(colonne, cible))
                champs << Valeur(colonne.champ, contact, options);
        if (!ecrire(Ligne(champs, cible)) && abimes && !nommes.contains(contact.patronyme)) {
            nommes.insert(contact.patronyme);
            *abimes << contact.patronyme;
        }
    }
    return octets;
}

bool ExtensionOutlookAcceptee(const QString& chemin) {
    return MinusculesAscii(PartieExtension(chemin)) == QLatin1String(".csv");
}

QString MessageExtensionOutlook(const QString& chemin) {
    return QStringLiteral("Les contacts pour Outlook doivent être un fichier .csv : « %1 ».")
        .arg(QDir::toNativeSeparators(chemin));
}

QStringList EnregistrerContactsOutlook(const QString& chemin, const std::vector<TParent>& contacts,
                                       const OptionsFiche& options, CibleOutlook cible) {
    QStringList abimes;
    try {
        if (!ExtensionOutlookAcceptee(chemin))
            throw ErreurFichier(MessageExtensionOutlook(chemin));
        EnregistrerFichier(chemin, OctetsContactsOutlook(contacts, options, cible, &abimes));
    } catch (const Erreur& erreur) {
        // the cause names the file
        throw ErreurFichier(
            QStringLiteral("Les contacts pour Outlook n'ont pas été enregistrés.\n") +
            erreur.message());
    }
    return abimes;
}

QString MessageContactsOutlook(CibleOutlook cible, const QString& chemin, qsizetype contacts) {
    return QStringLiteral("Contacts pour %1 enregistrés : %2 (%3 %4)")
        .arg(NomCibleOutlook(cible), QDir::toNativeSeparators(chemin))
        .arg(contacts)
        .arg(contacts > 1 ? QStringLiteral("contacts") : QStringLiteral("contact"));
}

QString AvertissementContactsOutlook(const QStringList& abimes) {
    if (abimes.isEmpty())
        return {};
    return QStringLiteral("Outlook (français) lit ce fichier en Windows-1252, qui n'a pas toutes "
                          "les lettres de ces contacts : chacune y devient la lettre la plus "
                          "proche (ł devient l, ầ devient â), ou « ? ».\n- ") +
           abimes.join(QStringLiteral("\n- ")) +
           QStringLiteral("\nPour garder ces noms tels quels, enregistrez plutôt les contacts pour "
                          "« Outlook.com et nouvel Outlook ».");
}

QString ImportContactsOutlook(CibleOutlook cible) {
    if (cible == CibleOutlook::Francais)
        return QStringLiteral("Dans Outlook : Fichier › Ouvrir et exporter › Importer/Exporter › "
                              "Importer à partir d'un autre programme ou fichier › Valeurs "
                              "séparées par une virgule.");
    return QStringLiteral("Dans Outlook.com ou le nouvel Outlook : Contacts › Gérer les contacts "
                          "› Importer des contacts.");
}

} // namespace onde
