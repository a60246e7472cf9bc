#include "platform/erreur.h"

#include <QDir>

#include <cerrno>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace onde {

Erreur::Erreur(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

Erreur::Erreur(QString message, QString cause)
    : m_message(std::move(message)), m_cause(std::move(cause)), m_utf8(m_message.toUtf8()) {}

ErreurIndex::ErreurIndex(qsizetype index)
    : Erreur(QStringLiteral("Index de liste hors limites (%1)").arg(index)) {}

namespace {

QString Nomme(const char* modele, const QString& chemin) {
    return QString::fromUtf8(modele).arg(QDir::toNativeSeparators(chemin));
}

} // namespace

QString RaisonSysteme() {
#ifdef Q_OS_WIN
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return QStringLiteral("le dossier n'existe pas");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("accès refusé");
    case ERROR_WRITE_PROTECT:
        return QStringLiteral("le disque est en lecture seule");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return QStringLiteral("le disque est plein");
    default:
        break;
    }
#endif
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("le dossier n'existe pas");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("le disque est en lecture seule");
    case EISDIR:
        return QStringLiteral("un dossier porte ce nom");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("le disque est plein");
    default:
        return {};
    }
}

namespace {

// `message`, with `sujet` and the system's reason as its cause when there is one. The
// reason is read before anything else can change what the system says.
ErreurFichier AvecRaison(const QString& raison, QString message, const QString& sujet) {
    if (raison.isEmpty())
        return ErreurFichier(std::move(message));
    return ErreurFichier(std::move(message),
                         sujet + QStringLiteral(" : ") + raison + QLatin1Char('.'));
}

} // namespace

ErreurFichier ErreurFichier::Ouverture(const QString& chemin) {
    return ErreurFichier(Nomme("Impossible d'ouvrir le fichier « %1 ».", chemin));
}

ErreurFichier ErreurFichier::Lecture(const QString& chemin) {
    return ErreurFichier(Nomme("Impossible de lire le fichier « %1 ».", chemin));
}

ErreurFichier ErreurFichier::Creation(const QString& chemin) {
    const QString raison = RaisonSysteme();
    const QString sujet = Nomme("Impossible de créer le fichier « %1 »", chemin);
    return AvecRaison(raison, sujet + QLatin1Char('.'), sujet);
}

ErreurFichier ErreurFichier::Ecriture(const QString& chemin) {
    const QString raison = RaisonSysteme();
    const QString sujet = Nomme("Impossible d'écrire dans le fichier « %1 »", chemin);
    return AvecRaison(raison,
                      sujet + QStringLiteral(" : le disque est peut-être plein ou le fichier a "
                                             "disparu."),
                      sujet);
}

ErreurFichier ErreurFichier::Retablissement(const QString& chemin) {
    const QString raison = RaisonSysteme();
    const QString sujet = Nomme("Impossible de remettre le fichier « %1 » tel qu'il était", chemin);
    return AvecRaison(raison, sujet + QLatin1Char('.'), sujet);
}

QString TexteBoiteErreur(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace onde
