#include "enligne/carnets.h"

namespace onde {

QString HoteEtPort(const QUrl& adresse) {
    return adresse.port() < 0 ? adresse.host()
                              : QStringLiteral("%1:%2").arg(adresse.host()).arg(adresse.port());
}

QString NomDuCarnet(const CarnetTrouve& carnet) {
    if (!carnet.nom.isEmpty())
        return carnet.nom;
    QString chemin = carnet.url.path(QUrl::FullyDecoded);
    while (chemin.endsWith(QLatin1Char('/')))
        chemin.chop(1);
    return chemin.mid(chemin.lastIndexOf(QLatin1Char('/')) + 1);
}

VersionVCard VersionDuCarnet(const CarnetTrouve& carnet) {
    const QStringList& versions = carnet.versionsVCard;
    return !versions.isEmpty() && !versions.contains(QLatin1String("4.0")) &&
                   versions.contains(QLatin1String("3.0"))
               ? VersionVCard::V3
               : VersionVCard::V4;
}

} // namespace onde
