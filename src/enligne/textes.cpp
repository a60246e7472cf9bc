#include "enligne/textes.h"

#include <QStringList>

namespace onde {

namespace {

QString Nombre(qsizetype n) {
    return QString::number(n);
}

// « (mél : ancien → nouveau) » of a change of address, told on its new card.
QString ChangementDAdresse(const Plan& plan, const Operation& op) {
    return QStringLiteral("%1 (mél : %2 → %3)")
        .arg(op.nom, plan.operations[size_t(op.autre)].mél, op.mél);
}

// What the preview tells of an operation: its sign and name; nothing for a card kept,
// nor for the old card of a change of address, told with the new one.
struct Ligne {
    QChar signe;
    QString texte;
};
std::optional<Ligne> LigneApercu(const Plan& plan, const Operation& op) {
    switch (op.geste) {
    case Geste::Ajouter:
        if (op.autre >= 0)
            return Ligne{u'~', ChangementDAdresse(plan, op)};
        return Ligne{u'+', op.nom};
    case Geste::Modifier:
        return Ligne{u'~', op.nom};
    case Geste::Retirer:
        if (op.autre >= 0)
            return std::nullopt;
        return Ligne{u'-', op.nom};
    case Geste::Laisser:
        return Ligne{u'!', op.nom + QStringLiteral(" : modifiée par quelqu'un d'autre")};
    case Geste::Garder:
        break;
    }
    return std::nullopt;
}

QString UnNouvelEnvoi() {
    return QStringLiteral("Un nouvel envoi terminera le travail, sans doublon.");
}

} // namespace

QString Compte(qsizetype n, QStringView singulier, QStringView pluriel) {
    return Nombre(n) + u' ' + (n > 1 ? pluriel : singulier).toString();
}

QString TexteEnvoi(const AvancementEnvoi& a) {
    QString texte = QStringLiteral("Envoi en cours : %1 sur %2")
                        .arg(Compte(a.fait, u"carte", u"cartes"), Nombre(a.total));
    if (a.attente > 0)
        texte += QStringLiteral(" ; le serveur demande d'attendre, reprise dans %1 s…")
                     .arg(Nombre(a.attente));
    return texte;
}

QString TexteBilan(const Bilan& b) {
    return QStringLiteral("Carnet en ligne : %1, %2, %3, %4, %5 en conflit.")
        .arg(Compte(b.ajoutés, u"ajouté", u"ajoutés"), Compte(b.modifiés, u"modifié", u"modifiés"),
             Compte(b.retirés, u"retiré", u"retirés"),
             Compte(b.inchangés, u"inchangé", u"inchangés"), Nombre(b.conflits()));
}

QString TexteConflits(const Bilan& b) {
    if (b.enConflit.empty())
        return QString();
    QString texte = QStringLiteral("En conflit, laissées telles quelles (%1) :").arg(b.conflits());
    for (const CarteEnConflit& c : b.enConflit)
        texte += QStringLiteral("\n  %1 : %2").arg(c.nom, c.raison);
    return texte;
}

QString TexteProblemes(const Bilan& b) {
    QStringList parties;
    if (!b.refusees.empty()) {
        QString texte = QStringLiteral("Refusées par le serveur (%1) :")
                            .arg(Nombre(qsizetype(b.refusees.size())));
        for (const CarteRefusee& r : b.refusees)
            texte += r.raison.isEmpty()
                         ? QStringLiteral("\n  %1 : erreur %2").arg(r.nom).arg(r.statut)
                         : QStringLiteral("\n  %1 : erreur %2, « %3 »")
                               .arg(r.nom)
                               .arg(r.statut)
                               .arg(r.raison);
        parties << texte;
    }
    if (b.sansReponse > 0)
        parties << (b.sansReponse > 1
                        ? QStringLiteral("%1 envoyés sans réponse : le prochain envoi vérifiera "
                                         "s'ils sont arrivés.")
                        : QStringLiteral("%1 envoyé sans réponse : le prochain envoi vérifiera "
                                         "s'il est arrivé."))
                       .arg(Nombre(b.sansReponse));
    if (b.erreur)
        parties << b.erreur->texte + u' ' + UnNouvelEnvoi();
    else if (!parties.isEmpty())
        parties << UnNouvelEnvoi();
    return parties.join(u'\n');
}

QString TexteComptesApercu(const Plan& plan) {
    return QStringLiteral("%1 à ajouter, %2 à modifier, %3 à retirer, %4, %5 en conflit")
        .arg(Nombre(plan.ajouts), Nombre(plan.modifications + plan.changementsDAdresse),
             Nombre(plan.retraits), Compte(plan.inchangees, u"inchangé", u"inchangés"),
             Nombre(plan.laissees));
}

QString TexteApercu(const Plan& plan) {
    QString texte =
        QStringLiteral("Aperçu du carnet en ligne : ") + TexteComptesApercu(plan) + u'.';
    for (const Operation& op : plan.operations)
        if (const std::optional<Ligne> ligne = LigneApercu(plan, op))
            texte += u'\n' + ligne->signe + u' ' + ligne->texte;
    return texte;
}

QString TexteNomsApercu(const Plan& plan, bool extractionEntiere, const QString& cause) {
    QStringList ajouts, modifications, retraits, laissees;
    for (const Operation& op : plan.operations) {
        const std::optional<Ligne> ligne = LigneApercu(plan, op);
        if (!ligne)
            continue;
        QStringList& groupe = ligne->signe == u'+'   ? ajouts
                              : ligne->signe == u'~' ? modifications
                              : ligne->signe == u'-' ? retraits
                                                     : laissees;
        groupe << QStringLiteral("  ") + ligne->texte;
    }
    QStringList parties;
    if (!extractionEntiere)
        parties << QStringLiteral("L'extraction n'a pas pu être lue en entier : aucune carte ne "
                                  "sera retirée.\n  %1")
                       .arg(cause);
    const std::pair<QString, const QStringList&> groupes[] = {
        {QStringLiteral("À ajouter"), ajouts},
        {QStringLiteral("À modifier"), modifications},
        {QStringLiteral("À retirer"), retraits},
        {QStringLiteral("En conflit, laissées telles quelles"), laissees}};
    for (const auto& [titre, noms] : groupes)
        if (!noms.isEmpty())
            parties << QStringLiteral("%1 (%2) :\n%3")
                           .arg(titre, Nombre(noms.size()), noms.join(u'\n'));
    return parties.join(QStringLiteral("\n\n"));
}

QString TexteGardeRetraits(const Plan& plan) {
    return QStringLiteral("%1 des %2 que ce programme a mises dans le carnet en ligne "
                          "seraient retirées : plus de la moitié.\n\nL'extraction est-elle bien "
                          "celle de cette école, et entière ?\nEnvoyer quand même ?")
        .arg(Nombre(plan.retraits), Compte(plan.cartesDuProgramme, u"carte", u"cartes"));
}

QString TexteRefusRetraits(const Plan& plan) {
    return QStringLiteral("Envoi refusé : %1 des %2 du programme seraient retirées. "
                          "Vérifiez l'extraction, ou relancez avec --forcer.")
        .arg(Nombre(plan.retraits), Compte(plan.cartesDuProgramme, u"carte", u"cartes"));
}

} // namespace onde
