#include "platform/erreur.h"

#include <QDir>

namespace onde {

Erreur::Erreur(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

ErreurIndex::ErreurIndex(qsizetype index)
    : Erreur(QStringLiteral("Index de liste hors limites (%1)").arg(index)) {}

namespace {

QString Nomme(const char* modele, const QString& chemin) {
    return QString::fromUtf8(modele).arg(QDir::toNativeSeparators(chemin));
}

} // namespace

ErreurFichier ErreurFichier::Ouverture(const QString& chemin) {
    return ErreurFichier(Nomme("Impossible d'ouvrir le fichier « %1 ».", chemin));
}

ErreurFichier ErreurFichier::Lecture(const QString& chemin) {
    return ErreurFichier(Nomme("Impossible de lire le fichier « %1 ».", chemin));
}

ErreurFichier ErreurFichier::Creation(const QString& chemin) {
    return ErreurFichier(Nomme("Impossible de créer le fichier « %1 ».", chemin));
}

ErreurFichier ErreurFichier::Ecriture(const QString& chemin) {
    return ErreurFichier(Nomme("Impossible d'écrire dans le fichier « %1 » : le disque est "
                               "peut-être plein ou le fichier a disparu.",
                               chemin));
}

QString TexteBoiteErreur(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace onde
