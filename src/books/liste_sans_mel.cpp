#include "books/liste_sans_mel.h"

#include "platform/encodage.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QStringList>

namespace onde {

namespace {

QString Champ(const QString& texte) {
    if (!texte.contains(u';') && !texte.contains(u'"') && !texte.contains(u'\n') &&
        !texte.contains(u'\r'))
        return texte;
    QString cite = texte;
    cite.replace(u'"', QStringLiteral("\"\""));
    return u'"' + cite + u'"';
}

} // namespace

QByteArray OctetsListeSansMél(const std::vector<TParent>& contacts) {
    QString texte = QStringLiteral("Nom;Enfants;Classe;Téléphone domicile;Téléphone portable;"
                                   "Téléphone travail;Adresse;Code postal;Commune\r\n");
    for (const TParent& c : contacts) {
        const QStringList champs = {
            c.patronyme,         c.enfants, c.classe,      c.téléphone_maison, c.téléphone_portable,
            c.téléphone_travail, c.adresse, c.code_postal, c.commune};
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

void EnregistrerListeSansMél(const QString& chemin, const std::vector<TParent>& contacts) {
    try {
        EnregistrerFichier(chemin, OctetsListeSansMél(contacts));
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
        QStringList telephones;
        for (const QString& t : {c.téléphone_maison, c.téléphone_portable, c.téléphone_travail})
            if (!t.isEmpty())
                telephones << t;
        morceaux << (telephones.isEmpty()
                         ? QStringLiteral("aucun téléphone")
                         : QStringLiteral("tél. ") + telephones.join(QStringLiteral(", ")));
        lignes << morceaux.join(QStringLiteral(" — "));
    }
    return lignes.join(u'\n');
}

} // namespace onde
