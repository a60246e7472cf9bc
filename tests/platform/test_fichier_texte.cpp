#include "disques.h"
#include "fichiers.h"

#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>

namespace onde {
namespace {

using essai::LireOctets;

void EcrireBrut(const QString& chemin, const QByteArray& octets) {
    ASSERT_TRUE(essai::EcrireOctets(chemin, octets));
}

// ---- lines

// The expected bytes are Windows-1252's: the ANSI code page off Windows, and on Windows
// when the system's is that one.
#define SAUF_SI_AUTRE_PAGE_ANSI()                                                                  \
    if (!essai::PageAnsi1252())                                                                    \
    GTEST_SKIP() << "page de code ANSI du système autre que Windows-1252"

TEST(EcrivainLignes, AnsiAvecCrLfEtSubstitutions) {
    SAUF_SI_AUTRE_PAGE_ANSI();
    EcrivainLignes f;
    f.ecrireLigne(u"dn: cn=Lef\u00E8vre \u0153");
    f.ecrireLigne(QStringView());
    f.ecrireLigne({u"cn=", u"Erd\u0151s", u" \u4E2D"});
    EXPECT_EQ(f.octets(), QByteArray("dn: cn=Lef\xE8vre \x9C\r\n"
                                     "\r\n"
                                     "cn=Erdos ?\r\n"));
}

TEST(EcrivainLignes, NonDefiniVeutDireAnsi) {
    SAUF_SI_AUTRE_PAGE_ANSI();
    EcrivainLignes f(Encodage::NonDefini);
    f.ecrireLigne(u"\u00E9");
    EXPECT_EQ(f.octets(), QByteArray("\xE9\r\n"));
}

TEST(EcrivainLignes, Utf8SansMarqueEtRienNEstPerdu) {
    EcrivainLignes f(Encodage::Utf8);
    f.ecrireLigne({u"\u00E9", u"\u0151", u" \U0001F600 \u4E2D"});
    EXPECT_EQ(f.octets(), QByteArray("\xC3\xA9\xC5\x91 \xF0\x9F\x98\x80 \xE4\xB8\xAD\r\n"));
    EXPECT_EQ(f.prendre(), QByteArray("\xC3\xA9\xC5\x91 \xF0\x9F\x98\x80 \xE4\xB8\xAD\r\n"));
    EXPECT_TRUE(f.octets().isEmpty());
}

// ---- replacing a file

class Remplacement : public ::testing::Test {
protected:
    QString chemin(const char* nom = "carnet.ldif") const {
        return dossier.filePath(QLatin1String(nom));
    }
    QStringList fichiers() const {
        return QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden);
    }
    QTemporaryDir dossier;
};

TEST_F(Remplacement, RemplaceLeFichierSansRienLaisser) {
    EcrireBrut(chemin(), "ancien contenu plus long\r\n");
    EnregistrerFichier(chemin(), "neuf\r\n");
    EXPECT_EQ(LireOctets(chemin()), QByteArray("neuf\r\n"));
    EXPECT_EQ(fichiers(), QStringList({"carnet.ldif"}));
}

TEST_F(Remplacement, TantQueRienNEstValideLeFichierResteCommeIlEtait) {
    EcrireBrut(chemin(), "ancien\r\n");
    {
        FichierRemplace f(chemin());
        f.ecrire(QByteArray(300 * 1024, 'n')); // past the buffer: on the disk already
        EXPECT_EQ(LireOctets(chemin()), QByteArray("ancien\r\n"));
    }
    EXPECT_EQ(LireOctets(chemin()), QByteArray("ancien\r\n"));
    EXPECT_EQ(fichiers(), QStringList({"carnet.ldif"}));
}

TEST_F(Remplacement, UneTeteSePlaceDevant) {
    for (const Durabilite durabilite : {Durabilite::Synchronisee, Durabilite::Renommee}) {
        FichierRemplace f(chemin());
        QByteArray corps;
        for (int i = 0; i < 50000; ++i)
            corps += "ligne " + QByteArray::number(i) + "\r\n";
        f.ecrire(corps);
        f.valider(durabilite, "tete\r\n");
        EXPECT_TRUE(essai::PremiereDifference("tete\r\n" + corps, LireOctets(chemin())).isEmpty())
            << essai::PremiereDifference("tete\r\n" + corps, LireOctets(chemin())).toStdString();
        EXPECT_EQ(fichiers(), QStringList({"carnet.ldif"}));
    }
}

// The file keeps the permissions it had; a new one gets those of any new file.
TEST_F(Remplacement, LesDroitsDuFichierRestent) {
    EcrireBrut(chemin(), "ancien\r\n");
    const QFileDevice::Permissions restreints =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(chemin(), restreints));
    const QFileDevice::Permissions avant = QFile::permissions(chemin());
    EnregistrerFichier(chemin(), "neuf\r\n");
    EXPECT_EQ(QFile::permissions(chemin()), avant);

    EcrireBrut(chemin("comme_un_autre"), "x");
    FichierRemplace neuf(chemin("neuf.ldif"));
    neuf.valider(Durabilite::Renommee);
    EXPECT_EQ(QFile::permissions(chemin("neuf.ldif")),
              QFile::permissions(chemin("comme_un_autre")));
}

TEST_F(Remplacement, DossierAbsentLeve) {
    EXPECT_THROW(EnregistrerFichier(dossier.filePath(QStringLiteral("absent/x.ldif")), "a"),
                 ErreurFichier);
}

// A failure at any point of the writing leaves the old file whole and nothing else.
TEST_F(Remplacement, DisquePleinEnCoursOuALaTete_AncienFichierEntier) {
    EcrireBrut(chemin(), "ancien\r\n");
    for (const qint64 permis : {qint64(0), qint64(1000), qint64(300 * 1024)}) {
        for (const bool tete : {false, true}) {
            try {
                FichierRemplace f(chemin());
                const PanneEcriture panne(permis);
                f.ecrire(QByteArray(200 * 1024, 'n'));
                f.valider(Durabilite::Renommee,
                          tete ? QByteArrayView("tete\r\n") : QByteArrayView());
                // everything fitted: only the largest budget without head can get here
                EXPECT_TRUE(permis == 300 * 1024) << permis << " " << tete;
                EcrireBrut(chemin(), "ancien\r\n");
            } catch (const ErreurFichier& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("carnet.ldif")));
            }
            EXPECT_EQ(LireOctets(chemin()), QByteArray("ancien\r\n")) << permis << " " << tete;
            EXPECT_EQ(fichiers(), QStringList({"carnet.ldif"})) << permis << " " << tete;
        }
    }
}

// Prepared, every byte is on the disk and a full disk has failed already; validated
// keeping what it replaced, the old file can be put back, or the new one go when there
// was none.
TEST_F(Remplacement, PrepareeValideeEtRetablie) {
    for (const bool existait : {true, false}) {
        QFile::remove(chemin());
        if (existait)
            EcrireBrut(chemin(), "ancien\r\n");
        {
            FichierRemplace f(chemin());
            f.ecrire(QByteArray(300 * 1024, 'n'));
            {
                const PanneEcriture panne(0);
                EXPECT_THROW(f.preparer(Durabilite::Renommee, "tete\r\n"), ErreurFichier);
            }
            EXPECT_THROW(f.valider(), ErreurFichier);
        }
        EXPECT_EQ(fichiers(), existait ? QStringList({"carnet.ldif"}) : QStringList()) << existait;

        FichierRemplace f(chemin());
        f.ecrire("neuf\r\n");
        f.preparer(Durabilite::Renommee, "tete\r\n");
        EXPECT_EQ(fichiers().size(), existait ? 2 : 1) << existait;
        QString ancien;
        {
            // the rename writes no byte
            const PanneEcriture panne(0);
            f.valider(Durabilite::Renommee, {}, &ancien);
        }
        EXPECT_EQ(LireOctets(chemin()), QByteArray("tete\r\nneuf\r\n"));
        EXPECT_EQ(ancien.isEmpty(), !existait);
        if (existait) {
            EXPECT_EQ(LireOctets(ancien), QByteArray("ancien\r\n"));
        }
        RetablirFichier(chemin(), ancien);
        EXPECT_EQ(fichiers(), existait ? QStringList({"carnet.ldif"}) : QStringList()) << existait;
        if (existait) {
            EXPECT_EQ(LireOctets(chemin()), QByteArray("ancien\r\n"));
        }
    }
}

// ---- a file written whole

TEST_F(Remplacement, EcrireFichierCreeOuVide) {
    EcrireBrut(chemin("carte.vcf"), QByteArray(500, 'x'));
    EcrireFichier(chemin("carte.vcf"), "BEGIN:VCARD\r\n");
    EXPECT_EQ(LireOctets(chemin("carte.vcf")), QByteArray("BEGIN:VCARD\r\n"));
    EXPECT_THROW(EcrireFichier(dossier.filePath(QStringLiteral("absent/c.vcf")), "a"),
                 ErreurFichier);
}

TEST_F(Remplacement, EcrireFichierInterrompuNeLaissePasDeMoitie) {
    const PanneEcriture panne(5);
    EXPECT_THROW(EcrireFichier(chemin("carte.vcf"), "BEGIN:VCARD\r\n"), ErreurFichier);
    EXPECT_TRUE(fichiers().isEmpty());
}

// A file that exists is replaced whole, never emptied in place, whether known to be
// there or not: another name of the old file keeps the old content. Its permissions stay, nothing
// is left beside it, and a failure at any point leaves the old content whole.
TEST_F(Remplacement, EcrireFichierRemplaceSansToucherLAncien) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "l'échange de deux noms est propre aux systèmes POSIX";
#endif
    const QFileDevice::Permissions restreints =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    const QByteArray ancienne = "ancienne carte, plus longue\r\n";
    const QByteArray nouvelle = "BEGIN:VCARD\r\n";
    // -1: no failure; otherwise the bytes the disk still takes
    for (const qint64 permis : {qint64(-1), qint64(0), qint64(5)}) {
        QFile::remove(chemin("autre_nom"));
        EcrireBrut(chemin("carte.vcf"), ancienne);
        ASSERT_TRUE(QFile::setPermissions(chemin("carte.vcf"), restreints));
        const QFileDevice::Permissions avant = QFile::permissions(chemin("carte.vcf"));
        std::filesystem::create_hard_link(chemin("carte.vcf").toStdString(),
                                          chemin("autre_nom").toStdString());
        bool reussi = true;
        {
            std::optional<PanneEcriture> panne;
            if (permis >= 0)
                panne.emplace(permis);
            try {
                EcrireFichier(chemin("carte.vcf"), nouvelle, permis != 0);
            } catch (const ErreurFichier& e) {
                reussi = false;
                EXPECT_TRUE(e.message().contains(QStringLiteral("carte.vcf")));
            }
        }
        EXPECT_EQ(reussi, permis < 0) << permis;
        EXPECT_EQ(LireOctets(chemin("carte.vcf")), reussi ? nouvelle : ancienne) << permis;
        EXPECT_EQ(LireOctets(chemin("autre_nom")), ancienne) << permis;
        EXPECT_EQ(QFile::permissions(chemin("carte.vcf")), avant) << permis;
        EXPECT_EQ(fichiers(), QStringList({"autre_nom", "carte.vcf"})) << permis;
    }
}

// The old content handed over goes back by a rename alone, even on a full disk.
TEST_F(Remplacement, EcrireFichierGardeLAncienQuiPeutRevenir) {
    const QByteArray ancienne = "ancienne carte\r\n";
    EcrireBrut(chemin("carte.vcf"), ancienne);
    QByteArray ancien;
    EcrireFichier(chemin("carte.vcf"), "BEGIN:VCARD\r\n", true, &ancien);
    EXPECT_EQ(LireOctets(chemin("carte.vcf")), QByteArray("BEGIN:VCARD\r\n"));
    if (ancien.isEmpty())
        GTEST_SKIP() << "ce système de fichiers n'échange pas deux noms";
    EXPECT_EQ(fichiers().size(), 2);
    {
        const PanneEcriture panne(0);
        RemettreAncien(chemin("carte.vcf"), ancien);
    }
    EXPECT_EQ(LireOctets(chemin("carte.vcf")), ancienne);
    EXPECT_EQ(fichiers(), QStringList({"carte.vcf"}));
    EXPECT_THROW(RemettreAncien(chemin("carte.vcf"), ancien), ErreurFichier);
}

// A card written again unchanged is left as it is: the same file, nothing written, so
// that even a full disk does not fail it. The same size with other bytes is a new card.
TEST_F(Remplacement, EcrireFichierLaisseUneCarteInchangee) {
    const QByteArray carte = "BEGIN:VCARD\r\n";
    struct Cas {
        QByteArray ancienne;
        bool laissee;
    };
    for (const Cas& cas : {Cas{carte, true}, Cas{"BEGIN:VCARX\r\n", false}, Cas{carte + "x", false},
                           Cas{carte.chopped(1), false}}) {
        QFile::remove(chemin("autre_nom"));
        EcrireBrut(chemin("carte.vcf"), cas.ancienne);
        std::filesystem::create_hard_link(chemin("carte.vcf").toStdString(),
                                          chemin("autre_nom").toStdString());
        {
            // a full disk for the card left as it is
            std::optional<PanneEcriture> panne;
            if (cas.laissee)
                panne.emplace(0);
            EXPECT_NO_THROW(EcrireFichier(chemin("carte.vcf"), carte, true))
                << cas.ancienne.toStdString();
        }
        EXPECT_EQ(LireOctets(chemin("carte.vcf")), carte) << cas.ancienne.toStdString();
        EXPECT_EQ(std::filesystem::equivalent(chemin("carte.vcf").toStdString(),
                                              chemin("autre_nom").toStdString()),
                  cas.laissee)
            << cas.ancienne.toStdString();
        EXPECT_EQ(fichiers(), QStringList({"autre_nom", "carte.vcf"}))
            << cas.ancienne.toStdString();
    }
}

// A card that is a symbolic link is replaced by a card, as a book would be, even when it
// points to the same bytes; the file it points to stays as it was. A folder in a card's
// place is no card to replace.
TEST_F(Remplacement, EcrireFichierRemplaceUnLienPasUnDossier) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "l'échange de deux noms est propre aux systèmes POSIX";
#endif
    EcrireBrut(chemin("cible.txt"), "BEGIN:VCARD\r\n");
    std::filesystem::create_symlink(chemin("cible.txt").toStdString(),
                                    chemin("carte.vcf").toStdString());
    EcrireFichier(chemin("carte.vcf"), "BEGIN:VCARD\r\n", true);
    EXPECT_FALSE(QFileInfo(chemin("carte.vcf")).isSymLink());
    EXPECT_EQ(LireOctets(chemin("carte.vcf")), QByteArray("BEGIN:VCARD\r\n"));
    EXPECT_EQ(LireOctets(chemin("cible.txt")), QByteArray("BEGIN:VCARD\r\n"));

    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("dossier.vcf")));
    for (const bool existe : {false, true})
        EXPECT_THROW(EcrireFichier(chemin("dossier.vcf"), "BEGIN:VCARD\r\n", existe),
                     ErreurFichier);
    EXPECT_EQ(fichiers(), QStringList({"carte.vcf", "cible.txt"}));
}

// What a replacement killed half-way leaves goes, and nothing else.
TEST_F(Remplacement, LesRestesDUnRemplacementInterrompuPartent) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "l'échange de deux noms est propre aux systèmes POSIX";
#endif
    EcrireBrut(chemin(".carte.vcf.nouveau-1a2b3c"), "BEGIN:VC");
    for (const char* nom : {"carte.vcf", ".cache", "nouveau-carte.vcf", ".carte.vcf"})
        EcrireBrut(chemin(nom), "x");
    const QStringList restent({".cache", ".carte.vcf", "carte.vcf", "nouveau-carte.vcf"});
    EXPECT_EQ(InventorierDossier(dossier.path()), QSet<QString>(restent.begin(), restent.end()));
    EXPECT_EQ(fichiers(), restent);
}

// Only the real disk shows that the system's own failure reaches us.
TEST(RemplacementDisquePlein, EchecDuSystemeLeve) {
    essai::PetitDisque disque;
    if (!disque.monte())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString chemin = disque.chemin(QStringLiteral("carnet.ldif"));
    EcrireBrut(chemin, "ancien\r\n");
    try {
        FichierRemplace f(chemin);
        f.ecrire(QByteArray(500 * 1024, 'x')); // on a 64 KiB disk
        f.valider(Durabilite::Renommee);
        FAIL() << "un disque plein doit faire échouer l'écriture";
    } catch (const ErreurFichier& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("carnet.ldif"))) << e.what();
    }
    EXPECT_EQ(LireOctets(chemin), QByteArray("ancien\r\n"));
    EXPECT_THROW(
        EcrireFichier(disque.chemin(QStringLiteral("carte.vcf")), QByteArray(500 * 1024, 'x')),
        ErreurFichier);
    EXPECT_EQ(QDir(disque.dossier()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"carnet.ldif"}));
}

} // namespace
} // namespace onde
