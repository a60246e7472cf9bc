#include "fichiers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

void PrintTo(const QString& texte, std::ostream* flux) {
    *flux << '"' << texte.toStdString() << '"';
}

namespace onde::essai {

QString Donnee(const QString& relatif) {
    return QStringLiteral(ONDE_TEST_DATA "/") + relatif;
}

bool PageAnsi1252() {
#ifdef Q_OS_WIN
    return GetACP() == 1252;
#else
    return true;
#endif
}

QByteArray LireOctets(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return QByteArray("<illisible : ") + chemin.toUtf8() + '>';
    return fichier.readAll();
}

bool EcrireOctets(const QString& chemin, const QByteArray& octets) {
    QFile fichier(chemin);
    return fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size() &&
           fichier.flush();
}

namespace {

QString Montrer(const QByteArray& ligne) {
    return QStringLiteral("« %1 » (%2)")
        .arg(QString::fromLatin1(ligne), QString::fromLatin1(ligne.toHex(' ')));
}

} // namespace

QString PremiereDifference(const QByteArray& attendu, const QByteArray& obtenu) {
    if (attendu == obtenu)
        return {};
    const QList<QByteArray> a = attendu.split('\n');
    const QList<QByteArray> o = obtenu.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), o.size()); ++i) {
        if (i >= a.size() || i >= o.size() || a[i] != o[i])
            return QStringLiteral("ligne %1 : attendu %2, obtenu %3")
                .arg(i + 1)
                .arg(i < a.size() ? Montrer(a[i]) : QStringLiteral("<fin>"),
                     i < o.size() ? Montrer(o[i]) : QStringLiteral("<fin>"));
    }
    return QStringLiteral("mêmes lignes, octets différents");
}

std::map<QString, QByteArray> Arbre(const QString& dossier, bool avecDossiers) {
    std::map<QString, QByteArray> arbre;
    const QDir::Filters quoi = avecDossiers ? QDir::AllEntries : QDir::Files;
    QDirIterator it(dossier, quoi | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        arbre[QDir(dossier).relativeFilePath(chemin)] =
            it.fileInfo().isDir() ? QByteArray("<dossier>") : LireOctets(chemin);
    }
    return arbre;
}

QStringList Differences(const std::map<QString, QByteArray>& avant,
                        const std::map<QString, QByteArray>& apres) {
    QStringList differences;
    for (const auto& [nom, octets] : apres) {
        const auto avantLui = avant.find(nom);
        if (avantLui == avant.end())
            differences << nom + QStringLiteral(" est apparu");
        else if (avantLui->second != octets)
            differences << nom + QStringLiteral(" a changé");
    }
    for (const auto& [nom, octets] : avant)
        if (!apres.count(nom))
            differences << nom + QStringLiteral(" a disparu");
    return differences;
}

} // namespace onde::essai
