#include "conversion/sauvegarde.h"

#include "platform/erreur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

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
        if (QFile::rename(nom, sauvegarde))
            return sauvegarde;
        // Taken in between by someone else: try the next number; any other failure is final.
        if (QFileInfo::exists(sauvegarde))
            continue;
#ifndef Q_OS_WIN
        // Qt tries a copy after the move, whose reason is not the move's: the folder's own
        // answer is the one to tell
        const QByteArray dossier = QFile::encodeName(carnet.absolutePath());
        (void)::access(dossier.constData(), W_OK);
#endif
        const QString raison = RaisonSysteme();
        throw ErreurFichier(
            QStringLiteral("Impossible de sauvegarder le carnet %1 sous %2%3.")
                .arg(QDir::toNativeSeparators(nom), QDir::toNativeSeparators(sauvegarde),
                     raison.isEmpty() ? QString() : QStringLiteral(" : ") + raison));
    }
    throw ErreurFichier(QStringLiteral("Impossible de sauvegarder le carnet %1 : aucun nom de "
                                       "sauvegarde libre")
                            .arg(QDir::toNativeSeparators(nom)));
}

} // namespace onde
