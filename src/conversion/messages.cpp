#include "conversion/messages.h"

#include <QDir>
#include <QLocale>

namespace onde {

QString MessageExtractionNonReconnue() {
    return QStringLiteral("Type d'extraction non reconnu : vérifiez si votre fichier n'est pas "
                          "endommagé.\nNe l'ouvrez pas non plus après extraction !");
}

QString MessageAucunContact() {
    return QStringLiteral("Traitement terminé.\nAucun contact trouvé !!!)\nVérifiez votre "
                          "extraction !");
}

QString MessageCarnetLaisse(const QString& carnet, bool existe) {
    return (existe ? QStringLiteral("Le carnet « %1 » a été laissé tel qu'il était.")
                   : QStringLiteral("Le carnet « %1 » n'a pas été créé."))
        .arg(QDir::toNativeSeparators(carnet));
}

QString MessageCarnetsDesClassesLaisses(const QString& dossier) {
    return QStringLiteral("Les carnets des classes du dossier « %1 » ont été laissés tels "
                          "qu'ils étaient.")
        .arg(QDir::toNativeSeparators(dossier));
}

QString MessageMelsInfructueux() {
    return QStringLiteral("La recherche des méls semble plutôt infructueuse.\nVous pouvez quand "
                          "même obtenir une liste en cochant l'option \"Garder les contacts sans "
                          "mél\" !");
}

QString MessageBilan(qint32 trouvés, qint32 sansMél, bool garderSansMél, qint32 regroupés) {
    const QString regroupement =
        regroupés > 0 ? QLatin1Char('\n') + QString::number(regroupés) +
                            QStringLiteral(" contact(s) regroupé(s) avec celui du même parent.")
                      : QString();
    QString texte = QStringLiteral("Traitement terminé.\n\n") + QString::number(trouvés) +
                    QStringLiteral(" contacts trouvés : ");
    if (sansMél == 0)
        return texte + QStringLiteral("tous les contacts ont une adresse électronique.") +
               regroupement;
    // 32-bit counters, as the run keeps them.
    const qint32 avecMél = qint32(quint32(trouvés) - quint32(sansMél));
    texte += QLatin1Char('\n') + QString::number(avecMél) +
             QStringLiteral(" fiche(s) avec mél importées dans le carnet d'adresses.") +
             QLatin1Char('\n') + QString::number(sansMél);
    texte += garderSansMél ? QStringLiteral(" fiche(s) sans mél ont également été ajoutée(s) !")
                           : QStringLiteral(" fiche(s) sans mél non pas été conservée(s).");
    return texte + regroupement;
}

QString MessageEchecRun(const QString& source) {
    return QStringLiteral("Erreur à l'encodage du fichier ") + source;
}

QString MessageRunAnnule() {
    return QStringLiteral("Conversion annulée : aucun carnet n'a été modifié.");
}

QString MessageCarnetEgalExtraction() {
    return QStringLiteral("Le carnet généré ne peut pas avoir le même nom ET le même emplacement "
                          "que l'extraction à traiter !\nChangez le nom du carnet ou son dossier "
                          "d'enregistrement !");
}

QString TexteAvancement(qsizetype lignes, qsizetype total) {
    const QLocale francais(QLocale::French);
    return QStringLiteral("Traitement en cours : %1 lignes sur %2")
        .arg(francais.toString(lignes), francais.toString(total));
}

} // namespace onde
