#pragma once

#include "extraction/contact.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace onde::essai {

// A file of tests/data/books.
QString Donnee(const char* nom);

QByteArray LireOctets(const QString& chemin);

// Equal bytes, or a failure naming the first line (CR LF cut) that differs.
testing::AssertionResult MemesOctets(const QByteArray& obtenu, const QByteArray& attendu);

// The four contacts of the expected books fiches_*: accented names, an empty e-mail,
// an "@" in the name, a street with blanks around it and a semicolon inside.
std::vector<TParent> ContactsEssai();

// A tiny tmpfs mounted on a fresh folder for the life of the object; root only.
// monte() is false (and raison() says why) when the system refused the mount.
class PetitTmpfs {
public:
    PetitTmpfs();
    ~PetitTmpfs();
    PetitTmpfs(const PetitTmpfs&) = delete;
    PetitTmpfs& operator=(const PetitTmpfs&) = delete;

    bool monte() const { return m_monte; }
    const QString& raison() const { return m_raison; }
    const QString& dossier() const { return m_dossier; }

    // Fills what is left of it with one file.
    void remplir();
    // Makes it read-only.
    bool lectureSeule();

private:
    QString m_dossier;
    QString m_raison;
    bool m_monte = false;
};

} // namespace onde::essai
