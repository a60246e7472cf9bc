/*
 * Helpers for the book tests: they read fixture bytes, say where two books part, build fixed
 * contacts and provide a tiny disk that can be filled or made read-only. The disk's constructor
 * fails no test when the mount is refused; it only records the reason, so a caller has to check
 * monte() before relying on the size limit.
 */
#include "outils.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace onde::essai {

using namespace Qt::StringLiterals;

QString Donnee(const char* nom) {
    return QStringLiteral(ONDE_TEST_DATA "/books/") + QString::fromUtf8(nom);
}

// A failed open marks the test as failed without stopping it: the caller goes on with an empty
// array.
QByteArray LireOctets(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << chemin.toStdString();
        return {};
    }
    return fichier.readAll();
}

testing::AssertionResult MemesOctets(const QByteArray& obtenu, const QByteArray& attendu) {
    if (obtenu == attendu)
        return testing::AssertionSuccess();
    // Cutting at LF alone leaves a CR at the end of its line, so CR LF against a bare LF shows as
    // a final 0d in the hex.
    const QList<QByteArray> a = obtenu.split('\n');
    const QList<QByteArray> b = attendu.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray la = i < a.size() ? a[i] : QByteArray("<none>");
        const QByteArray lb = i < b.size() ? b[i] : QByteArray("<none>");
        if (la != lb)
            return testing::AssertionFailure()
                   << "line " << i + 1 << " differs\n  got:      " << la.toHex(' ').toStdString()
                   << "  \"" << la.toStdString()
                   << "\"\n  expected: " << lb.toHex(' ').toStdString() << "  \""
                   << lb.toStdString() << "\"";
    }
    return testing::AssertionFailure()
           << "sizes differ: " << obtenu.size() << " vs " << attendu.size();
}

std::vector<TParent> ContactsEssai() {
    std::vector<TParent> contacts(4);
    TParent& a = contacts[0];
    a.civilité = u"MME"_s;
    a.patronyme = u"DUPRÉ-LEFÈVRE Hélène (MME)"_s;
    a.nom = u"DUPRÉ-LEFÈVRE"_s;
    a.prénom = u"Hélène"_s;
    a.enfants = u"Zoé DUPRÉ-LEFÈVRE (CE1), Noël DUPRÉ-LEFÈVRE (CP)"_s;
    a.mél = u"helene.dupre@exemple.fr"_s;
    a.téléphone_travail = u"01 02 03 04 05"_s;
    a.téléphone_portable = u"0612345678"_s;
    a.téléphone_maison = u"0498765432"_s;
    // The blanks at both ends, like the one after the town below, are test data: trimming them
    // here would change what the writers are given.
    a.adresse = u"\t  12; rue de l'Église, bât. B  "_s;
    a.commune = u"SAINT-ÉTIENNE "_s;
    a.code_postal = u"42000"_s;
    a.pays = u"FRANCE"_s;

    TParent& b = contacts[1];
    b.civilité = u"M."_s;
    b.patronyme = u"MARTIN Paul (M.)"_s;
    b.nom = u"MARTIN"_s;
    b.prénom = u"Paul"_s;
    b.enfants = u"Léa MARTIN (CM2)"_s;
    b.téléphone_portable = u"0611223344"_s;
    b.adresse = u"3 place du Marché"_s;
    b.commune = u"LYON"_s;
    b.code_postal = u"69001"_s;

    // From a pupils list: no title, and a stray "@" in the first name.
    TParent& c = contacts[2];
    c.patronyme = u"GARÇON Anaïs@"_s;
    c.nom = u"GARÇON"_s;
    c.prénom = u"Anaïs@"_s;
    c.enfants = u"Théo GARÇON (CM1)"_s;
    c.téléphone_portable = u"0700000000"_s;
    c.adresse = u"  "_s;

    TParent& d = contacts[3];
    d.civilité = u"MME"_s;
    d.patronyme = u"CŒUR Zoë (MME)"_s;
    d.nom = u"CŒUR"_s;
    d.prénom = u"Zoë"_s;
    d.enfants = u"Jules CŒUR (MS)"_s;
    d.mél = u"zoe.coeur@exemple.org"_s;
    d.téléphone_maison = u"0145454545"_s;
    d.adresse = u"7, allée des Lilas"_s;
    d.commune = u"PARIS"_s;
    d.code_postal = u"75011"_s;
    d.pays = u"FRANCE"_s;
    return contacts;
}

PetitTmpfs::PetitTmpfs() {
    m_dossier = QDir::temp().filePath(QStringLiteral("onde-tmpfs-") +
                                      QUuid::createUuid().toString(QUuid::Id128));
    if (!QDir().mkpath(m_dossier)) {
        m_raison = QStringLiteral("cannot create ") + m_dossier;
        return;
    }
    const QByteArray chemin = QFile::encodeName(m_dossier);
    if (::mount("tmpfs", chemin.constData(), "tmpfs", 0, "size=64k") != 0) {
        m_raison = QStringLiteral("tmpfs mount refused (root only): ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_monte = true;
}

PetitTmpfs::~PetitTmpfs() {
    const QByteArray chemin = QFile::encodeName(m_dossier);
    // The unmount comes first because a mount point cannot be removed. MNT_DETACH takes the folder
    // out of the tree even if a file on it is still open.
    if (m_monte)
        ::umount2(chemin.constData(), MNT_DETACH);
    QDir().rmdir(m_dossier);
}

void PetitTmpfs::remplir() {
    QFile bourre(m_dossier + QStringLiteral("/bourre"));
    ASSERT_TRUE(bourre.open(QIODevice::WriteOnly));
    const QByteArray bloc(512, 'x');
    // Without the flush, QFile could keep a block in its own buffer and the full disk would go
    // unseen. At 512 bytes a block, 64 KiB holds at most 128 of them.
    while (bourre.write(bloc) == bloc.size() && bourre.flush()) {
    }
    bourre.close();
}

bool PetitTmpfs::lectureSeule() {
    const QByteArray chemin = QFile::encodeName(m_dossier);
    // A remount changes the flags of the existing mount and keeps its files. The system refuses it
    // while a file there is open for writing, so close them first.
    return ::mount(nullptr, chemin.constData(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
}

} // namespace onde::essai
