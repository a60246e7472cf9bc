#include "conversion/sauvegarde.h"

#include "platform/erreur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace onde {

QString Horodatage(const Horloge& horloge) {
    // One reading of the clock, so that date and time belong to the same moment.
    return horloge().toString(QStringLiteral("_yyyyMMdd_HHmmss"));
}

QString SauvegarderCarnet(const QString& nom, bool copie, const Horloge& horloge) {
    if (!copie)
        return {};
    const QFileInfo carnet(nom);
    if (!carnet.exists() || carnet.isDir())
        return {};

    // Two runs in the same second: the second backup takes the next free number.
    const QString base = nom + QLatin1Char('_') + Horodatage(horloge);
    for (int numero = 1; numero < 10000; ++numero) {
        const QString sauvegarde =
            base + (numero == 1 ? QString() : QLatin1Char('_') + QString::number(numero)) +
            QStringLiteral(".bak");
        if (QFileInfo::exists(sauvegarde) || QFileInfo(sauvegarde).isSymLink())
            continue;
        QFile fichier(nom);
        if (fichier.rename(sauvegarde))
            return sauvegarde;
        // Taken in between by someone else: try the next number; any other failure is final.
        if (QFileInfo::exists(sauvegarde))
            continue;
        throw ErreurFichier(QStringLiteral("Impossible de sauvegarder le carnet %1 sous %2 : %3")
                                .arg(QDir::toNativeSeparators(nom),
                                     QDir::toNativeSeparators(sauvegarde), fichier.errorString()));
    }
    throw ErreurFichier(QStringLiteral("Impossible de sauvegarder le carnet %1 : aucun nom de "
                                       "sauvegarde libre")
                            .arg(QDir::toNativeSeparators(nom)));
}

} // namespace onde
