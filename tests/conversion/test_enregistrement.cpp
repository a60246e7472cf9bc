// Every way the program replaces a file, on a full disk: the old file stays whole, no
// temporary file is left, and the failure is raised. The disk is made to fail by the
// write seam (no root needed) and, where root may mount one, by a real full tmpfs.

#include "disques.h"
#include "fichiers.h"

#include "books/carnet.h"
#include "platform/erreur.h"
#include "platform/fichier_ini.h"
#include "platform/fichier_texte.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace onde {
namespace {

const QByteArray Ancien = "dn: cn=DURAND L\xe9o (M.) +mail=leo@exemple.fr\r\n"
                          "cn:  DURAND L\xe9o (M.)\r\n"
                          "\r\n";

struct CasRemplacement {
    const char* nom;
    std::function<void(const QString&)> remplacer;
    // What the failure says, when it must say something precise.
    std::function<QString(const QString&)> message;
};

enum class Disque { Simule, Tmpfs };

class RemplacementSurDisquePlein
    : public ::testing::TestWithParam<std::tuple<CasRemplacement, Disque>> {};

TEST_P(RemplacementSurDisquePlein, AncienFichierEntierEtEchecSignale) {
    const auto& [cas, disque] = GetParam();
    QTemporaryDir temporaire;
    std::optional<essai::PetitDisque> tmpfs;
    QString dossier = temporaire.path();
    if (disque == Disque::Tmpfs) {
        tmpfs.emplace();
        if (!tmpfs->monte())
            GTEST_SKIP() << tmpfs->raison().toStdString();
        dossier = tmpfs->dossier();
    }
    const QString chemin = QDir(dossier).filePath(QStringLiteral("fichier"));
    ASSERT_TRUE(essai::EcrireOctets(chemin, Ancien));
    const QStringList avant = QDir(dossier).entryList(QDir::Files | QDir::Hidden);

    std::optional<PanneEcriture> panne;
    if (disque == Disque::Tmpfs)
        tmpfs->remplir();
    else
        panne.emplace(0);
    try {
        cas.remplacer(chemin);
        ADD_FAILURE() << "le disque plein est passé inaperçu";
    } catch (const Erreur& erreur) {
        if (cas.message) {
            EXPECT_EQ(erreur.message(), cas.message(chemin));
        }
    }
    panne.reset();

    EXPECT_EQ(essai::LireOctets(chemin), Ancien);
    QStringList apres = QDir(dossier).entryList(QDir::Files | QDir::Hidden);
    apres.removeAll(QStringLiteral("bourre"));
    EXPECT_EQ(apres, avant);
}

const CasRemplacement Cas[] = {
    {"Reglages",
     [](const QString& chemin) {
         FichierIni ini(chemin);
         ini.ecrireTexte(u"Convertisseur", u"Style", u"Glossy");
         ini.enregistrer();
     },
     [](const QString& chemin) {
         return QStringLiteral("Impossible d'écrire dans ") + QDir::toNativeSeparators(chemin);
     }},
    // a book published with its list at its head
    {"Carnet",
     [](const QString& chemin) {
         Carnet carnet(chemin, Encodage::Utf8, QStringLiteral("Responsables"));
         for (int i = 0; i < 2000; ++i)
             carnet.ecrireLigne(
                 {u"dn: cn=DURAND Léo (M.) +mail=leo", QString::number(i), u"@exemple.fr"});
         carnet.publier();
     },
     {}},
    {"EnregistrerFichier",
     [](const QString& chemin) { EnregistrerFichier(chemin, QByteArray(100 * 1024, 'n')); },
     {}},
};

INSTANTIATE_TEST_SUITE_P(Chemins, RemplacementSurDisquePlein,
                         ::testing::Combine(::testing::ValuesIn(Cas),
                                            ::testing::Values(Disque::Simule, Disque::Tmpfs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).nom) +
                                    (std::get<1>(info.param) == Disque::Simule ? "_Simule"
                                                                               : "_Tmpfs");
                         });

} // namespace
} // namespace onde
