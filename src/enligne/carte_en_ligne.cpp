#include "enligne/carte_en_ligne.h"

#include "books/vcard.h"
#include "conversion/regroupement.h"
#include "enligne/uid.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace onde {

namespace {

// How the values of a card are written: escaped as vCard wants them (backslash, comma,
// semicolon, line break), or as the program first wrote them, as the vCard book does
// (only CATEGORIES escaped). Cards of that first writing are still on the servers.
enum class Ecriture { Echappee, Brute };

QString Echapper(QString texte) {
    texte.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    texte.replace(QLatin1Char(','), QLatin1String("\\,"));
    texte.replace(QLatin1Char(';'), QLatin1String("\\;"));
    texte.replace(QLatin1Char('\r'), QString());
    texte.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return texte;
}

QString Valeur(const QString& texte, Ecriture ecriture) {
    return ecriture == Ecriture::Echappee ? Echapper(texte) : texte;
}

QString Composantes(const QStringList& composantes, Ecriture ecriture) {
    QStringList valeurs;
    for (const QString& c : composantes)
        valeurs << Valeur(c, ecriture);
    return valeurs.join(QLatin1Char(';'));
}

// The card's whole text without its mark: the vCard book's lines in their order, then UID
// and CATEGORIES.
QByteArray TexteCarte(const ChampsCarte& c, const QString& uid, VersionVCard version,
                      Ecriture ecriture) {
    const bool v3 = version == VersionVCard::V3;
    QString t;
    const auto ligne = [&t](QStringView debut, const QString& valeur) {
        t.append(debut).append(valeur).append(u"\r\n");
    };
    t += v3 ? u"BEGIN:VCARD\r\nVERSION:3.0\r\n" : u"BEGIN:VCARD\r\nVERSION:4.0\r\n";
    ligne(v3 ? u"EMAIL;TYPE=INTERNET,PREF:" : u"EMAIL;PREF=1:", Valeur(c.mél, ecriture));
    ligne(u"FN:", Valeur(c.fn, ecriture));
    ligne(u"NICKNAME:", Valeur(c.surnom, ecriture));
    ligne(u"NOTE:", Valeur(c.note, ecriture));
    ligne(u"N:", Composantes(c.n, ecriture));
    if (c.complet) {
        ligne(v3 ? u"ADR;TYPE=HOME:" : u"ADR;TYPE=home:", Composantes(c.adr, ecriture));
        ligne(v3 ? u"TEL;TYPE=HOME:" : u"TEL;TYPE=home;VALUE=TEXT:", Valeur(c.telMaison, ecriture));
        ligne(v3 ? u"TEL;TYPE=WORK:" : u"TEL;TYPE=work;VALUE=TEXT:",
              Valeur(c.telTravail, ecriture));
        ligne(v3 ? u"TEL;TYPE=CELL:" : u"TEL;TYPE=cell;VALUE=TEXT:",
              Valeur(c.telPortable, ecriture));
    }
    ligne(u"UID:", uid);
    if (!c.categories.isEmpty()) {
        QStringList classes;
        for (const QString& classe : c.categories)
            classes << Echapper(classe);
        ligne(u"CATEGORIES:", classes.join(QLatin1Char(',')));
    }
    t += u"END:VCARD\r\n";
    return t.toUtf8();
}

QByteArray Empreinte(const QByteArray& texte) {
    return QCryptographicHash::hash(texte, QCryptographicHash::Sha256).toHex();
}

// The components without the empty ones at the end.
QStringList SansVidesALaFin(QStringList composantes) {
    while (!composantes.isEmpty() && composantes.last().isEmpty())
        composantes.removeLast();
    return composantes;
}

QStringList Completees(QStringList composantes, qsizetype nombre) {
    composantes = SansVidesALaFin(std::move(composantes));
    while (composantes.size() < nombre)
        composantes << QString();
    return composantes;
}

// The fields in the one form two cards are compared in.
ChampsCarte Forme(ChampsCarte c) {
    c.n = SansVidesALaFin(std::move(c.n));
    c.adr = SansVidesALaFin(std::move(c.adr));
    if (c.adr.isEmpty() && c.telMaison.isEmpty() && c.telTravail.isEmpty() &&
        c.telPortable.isEmpty())
        c.complet = false;
    return c;
}

// ---- reading a server's text

// A text value, its escapes undone; an unknown escape is left as it stands.
QString Desechapper(QStringView texte) {
    QString resultat;
    resultat.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c != u'\\' || i + 1 == texte.size()) {
            resultat += c;
            continue;
        }
        const QChar suivant = texte[i + 1];
        if (suivant == u'n' || suivant == u'N')
            resultat += u'\n';
        else if (suivant == u'\\' || suivant == u',' || suivant == u';')
            resultat += suivant;
        else {
            resultat += c;
            resultat += suivant;
        }
        ++i;
    }
    return resultat;
}

// The pieces of a value between the separators that no backslash escapes, each unescaped.
QStringList Decouper(QStringView valeur, QChar separateur) {
    QStringList pieces;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < valeur.size(); ++i) {
        if (valeur[i] == u'\\') {
            ++i;
            continue;
        }
        if (valeur[i] == separateur) {
            pieces << Desechapper(valeur.sliced(debut, i - debut));
            debut = i + 1;
        }
    }
    pieces << Desechapper(valeur.sliced(debut));
    return pieces;
}

struct Propriete {
    QString nom;       // upper case, its group left out
    QStringList types; // every TYPE given, lower case
    QStringView valeur;
};

// One unfolded line: name, parameters, value; nothing when it is no property.
std::optional<Propriete> LireLigne(QStringView ligne) {
    // the colon that ends the name and parameters, outside a quoted parameter value
    qsizetype deuxPoints = -1;
    bool guillemets = false;
    for (qsizetype i = 0; i < ligne.size(); ++i) {
        if (ligne[i] == u'"')
            guillemets = !guillemets;
        else if (ligne[i] == u':' && !guillemets) {
            deuxPoints = i;
            break;
        }
    }
    if (deuxPoints < 0)
        return std::nullopt;
    Propriete p;
    p.valeur = ligne.sliced(deuxPoints + 1);
    const QList<QStringView> morceaux = ligne.first(deuxPoints).split(u';');
    QStringView nom = morceaux.first();
    if (const qsizetype point = nom.lastIndexOf(u'.'); point >= 0)
        nom = nom.sliced(point + 1);
    p.nom = nom.trimmed().toString().toUpper();
    for (qsizetype i = 1; i < morceaux.size(); ++i) {
        QStringView parametre = morceaux[i].trimmed();
        const qsizetype egal = parametre.indexOf(u'=');
        if (egal < 0) {
            // vCard 2.1 names a type alone
            p.types << parametre.toString().toLower();
            continue;
        }
        if (parametre.first(egal).trimmed().compare(u"TYPE", Qt::CaseInsensitive) != 0)
            continue;
        QString valeurs = parametre.sliced(egal + 1).toString().toLower();
        valeurs.remove(u'"');
        for (const QString& type : valeurs.split(u',', Qt::SkipEmptyParts))
            p.types << type.trimmed();
    }
    return p;
}

} // namespace

ChampsCarte ChampsDe(const TParent& contact, const OptionsFiche& options) {
    ChampsCarte c;
    c.mél = contact.mél;
    if (options.nomEnfant) {
        c.fn = contact.enfants;
        c.surnom = contact.patronyme;
        c.note = contact.patronyme;
        c.n = QStringList{contact.enfants};
    } else {
        c.fn = contact.prénom + u' ' + contact.nom;
        c.surnom = contact.enfants;
        c.note = contact.enfants;
        c.n = QStringList{contact.nom, contact.prénom, QString(), contact.civilité, QString()};
    }
    c.complet = options.complet();
    if (c.complet) {
        c.adr = QStringList{QString(),       QString(), RueDeLaCarte(contact.adresse).toString(),
                            contact.commune, QString(), contact.code_postal,
                            QString()};
        c.telMaison = contact.téléphone_maison;
        c.telTravail = contact.téléphone_travail;
        c.telPortable = contact.téléphone_portable;
    }
    for (const QString& classe : contact.classe.split(QStringLiteral(" * "), Qt::SkipEmptyParts))
        if (!classe.trimmed().isEmpty() && !c.categories.contains(classe.trimmed()))
            c.categories << classe.trimmed();
    return c;
}

bool MemesChamps(const ChampsCarte& a, const ChampsCarte& b) {
    return Forme(a) == Forme(b);
}

CarteEnLigne FaireCarteEnLigne(const TParent& contact, const OptionsFiche& options,
                               VersionVCard version) {
    CarteEnLigne carte;
    carte.uuid = UuidDePersonne(contact);
    carte.nomRessource = NomDeRessource(carte.uuid);
    carte.champs = ChampsDe(contact, options);
    carte.nom = carte.champs.fn;
    const QString uid = UidDeCarte(carte.uuid);
    carte.empreinte =
        Empreinte(TexteCarte(carte.champs, uid, VersionVCard::V4, Ecriture::Echappee));
    QByteArray octets = TexteCarte(carte.champs, uid, version, Ecriture::Echappee);
    octets.chop(qsizetype(sizeof("END:VCARD\r\n") - 1));
    octets += "X-ONDE-EMPREINTE:" + carte.empreinte + "\r\nEND:VCARD\r\n";
    carte.octets = std::move(octets);
    return carte;
}

std::vector<CarteEnLigne> CartesDuCarnet(const std::vector<TParent>& contacts,
                                         const OptionsFiche& options, VersionVCard version) {
    std::vector<TParent> personnes;
    QHash<QString, size_t> places;
    for (const TParent& contact : contacts) {
        const ContactEmprunte prete(contact);
        const QString cle = ClePersonne(prete);
        const auto place = places.constFind(cle);
        if (place != places.cend()) {
            Fusionner(personnes[*place], prete);
            continue;
        }
        places.insert(cle, personnes.size());
        personnes.push_back(contact);
    }
    std::vector<CarteEnLigne> cartes;
    cartes.reserve(personnes.size());
    for (const TParent& personne : personnes)
        cartes.push_back(FaireCarteEnLigne(personne, options, version));
    return cartes;
}

CarteLue LireCarte(const QByteArray& texte) {
    // lines unfolded: a line break followed by a blank continues the line
    QString depliee = QString::fromUtf8(texte);
    depliee.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    depliee.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    depliee.replace(QLatin1String("\n "), QString());
    depliee.replace(QLatin1String("\n\t"), QString());

    CarteLue lue;
    ChampsCarte c;
    bool etrangere = false;
    QSet<QString> vues; // the properties the program writes once
    const auto une = [&](const QString& quoi) {
        if (vues.contains(quoi))
            etrangere = true;
        vues.insert(quoi);
    };
    for (const QStringView ligne : QStringView(depliee).split(u'\n', Qt::SkipEmptyParts)) {
        const std::optional<Propriete> p = LireLigne(ligne);
        if (!p) {
            etrangere = true;
            continue;
        }
        const QString& nom = p->nom;
        if (nom == u"BEGIN" || nom == u"END" || nom == u"VERSION" || nom == u"PRODID" ||
            nom == u"REV")
            continue;
        if (nom == u"UID") {
            lue.uid = p->valeur.trimmed().toString();
        } else if (nom == u"X-ONDE-EMPREINTE") {
            lue.marque = p->valeur.trimmed().toLatin1().toLower();
        } else if (nom == u"EMAIL") {
            une(nom);
            c.mél = Desechapper(p->valeur);
        } else if (nom == u"FN") {
            une(nom);
            c.fn = Desechapper(p->valeur);
            lue.nom = c.fn;
        } else if (nom == u"NICKNAME") {
            une(nom);
            c.surnom = Desechapper(p->valeur);
        } else if (nom == u"NOTE") {
            une(nom);
            c.note = Desechapper(p->valeur);
        } else if (nom == u"N") {
            une(nom);
            c.n = Decouper(p->valeur, u';');
        } else if (nom == u"CATEGORIES") {
            une(nom);
            for (const QString& classe : Decouper(p->valeur, u','))
                if (!classe.isEmpty())
                    c.categories << classe;
        } else if (nom == u"ADR" &&
                   (p->types.isEmpty() || p->types.contains(QStringLiteral("home")))) {
            une(nom);
            c.complet = true;
            c.adr = Decouper(p->valeur, u';');
        } else if (nom == u"TEL") {
            const bool maison = p->types.contains(QStringLiteral("home"));
            const bool travail = p->types.contains(QStringLiteral("work"));
            const bool portable = p->types.contains(QStringLiteral("cell"));
            if (int(maison) + int(travail) + int(portable) != 1) {
                etrangere = true;
                continue;
            }
            QString valeur = Desechapper(p->valeur);
            if (valeur.startsWith(u"tel:"))
                valeur.remove(0, 4);
            une(maison    ? QStringLiteral("TEL-home")
                : travail ? QStringLiteral("TEL-work")
                          : QStringLiteral("TEL-cell"));
            (maison ? c.telMaison : travail ? c.telTravail : c.telPortable) = valeur;
            c.complet = true;
        } else {
            etrangere = true;
        }
    }
    if (etrangere || !vues.contains(QStringLiteral("FN")))
        return lue;
    lue.champs = c;
    if (lue.marque.isEmpty())
        return lue;
    // the card written again in every form it may have been sent in: the mark of one
    const QString uid = lue.uid.toLower();
    // N and ADR as read, or as the program writes them, with all of their components (a
    // server may add or drop empty ones at the end); a minimal card, or a complete one
    // whose phones and address are empty, which a server may drop
    std::vector<ChampsCarte> formes;
    for (const QStringList& n : {c.n, Completees(c.n, 5), Completees(c.n, 1)})
        for (const QStringList& adr : {c.adr, Completees(c.adr, 7)}) {
            ChampsCarte f = c;
            f.n = n;
            f.adr = adr;
            if (std::find(formes.begin(), formes.end(), f) == formes.end())
                formes.push_back(f);
            f.complet = true;
            if (!c.complet && std::find(formes.begin(), formes.end(), f) == formes.end())
                formes.push_back(f);
        }
    for (const ChampsCarte& f : formes)
        for (const VersionVCard version : {VersionVCard::V4, VersionVCard::V3})
            for (const Ecriture ecriture : {Ecriture::Echappee, Ecriture::Brute})
                if (Empreinte(TexteCarte(f, uid, version, ecriture)) == lue.marque) {
                    lue.intacte = true;
                    return lue;
                }
    return lue;
}

} // namespace onde
