#include "platform/erreur.h"

namespace onde {

Erreur::Erreur(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

ErreurIndex::ErreurIndex(qsizetype index)
    : Erreur(QStringLiteral("Index de liste hors limites (%1)").arg(index)) {}

QString TexteBoiteErreur(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace onde
