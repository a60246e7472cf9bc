#include "platform/chemins.h"

#include <QDir>

namespace onde {

namespace {

QString Concatener(QStringView a, QStringView b, QStringView c = {}) {
    QString r;
    r.reserve(a.size() + b.size() + c.size());
    r.append(a).append(b).append(c);
    return r;
}

qsizetype DernierSeparateur(QStringView chemin) {
    for (qsizetype i = chemin.size() - 1; i >= 0; --i)
        if (EstSeparateurDossier(chemin[i]))
            return i;
    return -1;
}

} // namespace

bool EstSeparateurDossier(QChar c) {
#ifdef Q_OS_WIN
    return c == u'\\' || c == u':';
#else
    return c == u'/';
#endif
}

QString PartieDossier(QStringView chemin) {
    return chemin.left(DernierSeparateur(chemin) + 1).toString();
}

QString PartieNom(QStringView chemin) {
    return chemin.mid(DernierSeparateur(chemin) + 1).toString();
}

QString PartieExtension(QStringView chemin) {
    const QStringView nom = chemin.mid(DernierSeparateur(chemin) + 1);
    const qsizetype point = nom.lastIndexOf(u'.');
    return point < 0 ? QString() : nom.mid(point).toString();
}

QString ChangerExtension(QStringView chemin, QStringView extension) {
    const qsizetype debutNom = DernierSeparateur(chemin) + 1;
    const qsizetype point = chemin.mid(debutNom).lastIndexOf(u'.');
    const QStringView base = point < 0 ? chemin : chemin.left(debutNom + point);
    return Concatener(base, extension);
}

QString NomDeFichierSur(QStringView nom) {
    QString resultat = nom.toString();
    for (QChar& c : resultat) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'<' || u == u'>' || u == u':' || u == u'"' || u == u'/' ||
            u == u'\\' || u == u'|' || u == u'?' || u == u'*')
            c = u'_';
    }
    return resultat;
}

QString JoindreChemin(const QString& dossier, const QString& nom) {
    if (dossier.isEmpty())
        return nom;
    return QDir::toNativeSeparators(QDir(dossier).filePath(nom));
}

} // namespace onde
