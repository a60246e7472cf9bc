#pragma once
// What the tests of the run share beyond the common support.

#include "disques.h"
#include "fichiers.h"
#include "octets_gtest.h"
#include "run.h"

#include "books/liste_sans_mel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace onde::essai {

// A fixture of tests/data/conversion.
inline QString DonneeConversion(const QString& nom) {
    return Donnee(QStringLiteral("conversion/") + nom);
}

// A run of a copy of an extraction, in a folder of its own, into its folder `sortie`, to be
// compared with a whole expected folder: the books, and the list of contacts without
// e-mail saved beside them as sans_mel.csv.
struct RunEnDossier {
    QTemporaryDir tmp;
    QString sortie;
    HoteEnregistreur hote;
    ResultatRun bilan;

    // The book `destination` in `sortie`, or one book per class when it is empty, in UTF-8;
    // `p` brings the options.
    void lancer(const QString& extraction, const char* destination, ParametresRun p) {
        ASSERT_TRUE(tmp.isValid());
        sortie = tmp.filePath(QStringLiteral("sortie"));
        ASSERT_TRUE(QDir().mkpath(sortie));
        p.source = QDir::toNativeSeparators(tmp.filePath(QFileInfo(extraction).fileName()));
        ASSERT_TRUE(QFile::copy(extraction, p.source));
        p.parClasse = !*destination;
        p.destination = QDir::toNativeSeparators(
            p.parClasse ? sortie : sortie + u'/' + QString::fromUtf8(destination));
        p.encodage = Encodage::Utf8;
        p.listeSansMél = true;
        EtatRun etat;
        etat.outDir = QDir::toNativeSeparators(sortie);
        etat.extension = QStringLiteral(".ldif");
        bilan = LancerConversion(p, etat, hote, Moment);
        EnregistrerListeSansMél(sortie + QStringLiteral("/sans_mel.csv"), bilan.sansMél);
    }
};

} // namespace onde::essai
