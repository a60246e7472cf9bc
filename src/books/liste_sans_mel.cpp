#include "books/liste_sans_mel.h"

#include "books/classeur.h"
#include "extraction/telephone.h"
#include "platform/chemins.h"
#include "platform/encodage.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/texte.h"

#include <QDir>

namespace onde {

namespace {

// The home, mobile and work phones of TableauListeSansMél.
constexpr qsizetype ColonnesTelephone[] = {3, 4, 5};

QString Champ(const QString& texte) {
    if (!texte.contains(u';') && !texte.contains(u'"') && !texte.contains(u'\n') &&
        !texte.contains(u'\r'))
        return texte;
    QString cite = texte;
    cite.replace(u'"', QStringLiteral("\"\""));
    return u'"' + cite + u'"';
}

} // namespace

QList<QStringList> TableauListeSansMél(const std::vector<TParent>& contacts) {
    QList<QStringList> lignes;
    lignes.reserve(qsizetype(contacts.size()) + 1);
    lignes.append({QStringLiteral("Nom"), QStringLiteral("Enfants"), QStringLiteral("Classe"),
                   QStringLiteral("Téléphone domicile"), QStringLiteral("Téléphone portable"),
                   QStringLiteral("Téléphone travail"), QStringLiteral("Adresse"),
                   QStringLiteral("Code postal"), QStringLiteral("Commune")});
    for (const TParent& c : contacts)
        lignes.append({c.patronyme, c.enfants, c.classe, c.téléphone_maison, c.téléphone_portable,
                       c.téléphone_travail, c.adresse, c.code_postal, c.commune});
    return lignes;
}

QByteArray OctetsListeSansMél(const std::vector<TParent>& contacts) {
    QString texte;
    for (const QStringList& champs : TableauListeSansMél(contacts)) {
        for (qsizetype i = 0; i < champs.size(); ++i) {
            if (i > 0)
                texte += u';';
            texte += Champ(champs[i]);
        }
        texte += QStringLiteral("\r\n");
    }
    QByteArray octets(BomUtf8);
    EncoderUtf8(texte, octets);
    return octets;
}

QByteArray OctetsClasseurSansMél(const std::vector<TParent>& contacts) {
    QList<QStringList> lignes = TableauListeSansMél(contacts);
    // printed to be dialled, as on the class sheets
    for (qsizetype l = 1; l < lignes.size(); ++l)
        for (qsizetype c : ColonnesTelephone)
            lignes[l][c] = TelephoneEnPaires(lignes[l][c]);
    return OctetsClasseur(
        {QStringLiteral("Sans mél"), QStringLiteral("Contacts sans mél"), std::move(lignes)});
}

namespace {

bool EstClasseur(const QString& chemin) {
    return MinusculesAscii(PartieExtension(chemin)) == QLatin1String(".xlsx");
}

} // namespace

bool ExtensionListeSansMélAcceptee(const QString& chemin) {
    return EstClasseur(chemin) || MinusculesAscii(PartieExtension(chemin)) == QLatin1String(".csv");
}

QString MessageExtensionListeSansMél(const QString& chemin) {
    return QStringLiteral("La liste des contacts sans mél doit être un fichier .csv ou .xlsx : "
                          "« %1 ».")
        .arg(QDir::toNativeSeparators(chemin));
}

void EnregistrerListeSansMél(const QString& chemin, const std::vector<TParent>& contacts) {
    try {
        if (!ExtensionListeSansMélAcceptee(chemin))
            throw ErreurFichier(MessageExtensionListeSansMél(chemin));
        EnregistrerFichier(chemin, EstClasseur(chemin) ? OctetsClasseurSansMél(contacts)
                                                       : OctetsListeSansMél(contacts));
    } catch (const Erreur& erreur) {
        // the cause names the file
        throw ErreurFichier(
            QStringLiteral("La liste des contacts sans mél n'a pas été enregistrée.\n") +
            erreur.message());
    }
}

QString TexteListeSansMél(const std::vector<TParent>& contacts) {
    QStringList lignes;
    for (const TParent& c : contacts) {
        QStringList morceaux{c.patronyme};
        if (!c.enfants.isEmpty())
            morceaux << QStringLiteral("enfant(s) : ") + c.enfants;
        if (!c.classe.isEmpty())
            morceaux << QStringLiteral("classe : ") + c.classe;
        QStringList téléphones;
        for (const QString& t : {c.téléphone_maison, c.téléphone_portable, c.téléphone_travail})
            if (!t.isEmpty())
                téléphones << t;
        morceaux << (téléphones.isEmpty()
                         ? QStringLiteral("aucun téléphone")
                         : QStringLiteral("tél. ") + téléphones.join(QStringLiteral(", ")));
        lignes << morceaux.join(QStringLiteral(" — "));
    }
    return lignes.join(u'\n');
}

} // namespace onde
