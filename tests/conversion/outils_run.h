#pragma once
// Shared by the tests of the run and of the command line: a recording host, fixture paths and byte
// comparisons.

#include "conversion/hote.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <string>

// Readable QString values in failure reports.
static void PrintTo(const QString& texte, std::ostream* flux) {
    *flux << '"' << texte.toStdString() << '"';
}

namespace onde::test_run {

inline QString Donnee(const QString& nom) {
    return QStringLiteral(ONDE_TEST_DATA "/conversion/") + nom;
}

inline QDateTime Moment() {
    return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7));
}

// Records what the run asks of its host, in order.
class HoteEnregistreur : public HoteRun {
public:
    void Message(const QString& texte) override {
        messages << texte;
        journal << QStringLiteral("message");
    }
    QString LegendeBouton() const override { return legende; }
    void DefinirLegendeBouton(const QString& l) override {
        legende = l;
        journal << QStringLiteral("légende:") + l;
    }
    void ActiverBouton(bool a) override {
        actif = a;
        journal << (a ? QStringLiteral("activé") : QStringLiteral("désactivé"));
    }
    void CurseurBouton(Curseur c) override {
        curseur = c;
        journal << (c == Curseur::Sablier ? QStringLiteral("sablier") : QStringLiteral("défaut"));
        if (c == Curseur::Defaut && quandCurseurDefaut)
            quandCurseurDefaut();
    }

    QStringList messages;
    QStringList journal;
    QString legende = QStringLiteral("Lancer le traitement");
    bool actif = true;
    Curseur curseur = Curseur::Defaut;
    // Lets a test act between the writing and the re-encoding.
    std::function<void()> quandCurseurDefaut;
};

inline QByteArray Octets(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<illisible: ") + chemin.toUtf8() + '>';
    return f.readAll();
}

// Every file of a folder, by name.
inline std::map<QString, QByteArray> Contenu(const QString& dossier) {
    std::map<QString, QByteArray> fichiers;
    QDirIterator it(dossier, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        fichiers[it.fileName()] = Octets(it.filePath());
    }
    return fichiers;
}

inline void EcrireOctets(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    if (f.open(QIODevice::WriteOnly))
        f.write(octets);
}

// The first differing line, so that a failure says where.
inline std::string Difference(const QByteArray& attendu, const QByteArray& obtenu) {
    if (attendu == obtenu)
        return {};
    const QList<QByteArray> a = attendu.split('\n');
    const QList<QByteArray> o = obtenu.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), o.size()); ++i) {
        const QByteArray la = i < a.size() ? a[i] : QByteArray("<fin>");
        const QByteArray lo = i < o.size() ? o[i] : QByteArray("<fin>");
        if (la != lo)
            return "ligne " + std::to_string(i + 1) + " attendue [" + la.toStdString() +
                   "] obtenue [" + lo.toStdString() + "]";
    }
    return "mêmes lignes, octets différents";
}

// A tiny file system of its own, for the faults that need one (root only).
class PetitDisque {
public:
    explicit PetitDisque(const QString& dossier) : m_dossier(dossier) {
        QDir().mkpath(dossier);
        m_monte =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=256k"), QStringLiteral("tmpfs"), dossier}) == 0;
    }
    ~PetitDisque() {
        if (m_monte)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dossier});
    }
    bool monte() const { return m_monte; }
    bool lectureSeule() {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_dossier}) ==
               0;
    }

private:
    QString m_dossier;
    bool m_monte = false;
};

} // namespace onde::test_run
