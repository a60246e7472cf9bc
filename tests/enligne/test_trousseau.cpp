// The keyring against a real one: on Linux a Secret Service, gnome-keyring-daemon in a
// private D-Bus session with a private HOME, started by trousseau_prive.sh; under Wine, its
// Credential Manager in the checks' own prefix (packaging/windows/verifier.sh). Never the
// user's keyring.
#include "enligne/trousseau.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace onde;

namespace {

const QUrl adresse(QStringLiteral("https://dav.exemple.fr/secretariat/carnet/"));

struct Paire {
    const char* nom;
    QString utilisateur;
    QString motDePasse;
};

class Trousseau : public ::testing::TestWithParam<Paire> {
protected:
    void TearDown() override { OublierMotDePasse(adresse, GetParam().utilisateur); }
};

// What an address book's password can be: accents, spaces, symbols of a URL, a very long one.
INSTANTIATE_TEST_SUITE_P(
    MotsDePasse, Trousseau,
    ::testing::Values(Paire{"simple", QStringLiteral("secretariat"), QStringLiteral("mot2passe")},
                      Paire{"accents", QStringLiteral("secrétariat"),
                            QStringLiteral("Élève à l'école ; 1€")},
                      Paire{"symboles", QStringLiteral("ecole@exemple.fr"),
                            QStringLiteral(" :/?#[]@!$&'()*+,;= ")},
                      Paire{"long", QStringLiteral("direction"), QString(600, QLatin1Char('z'))}),
    [](const auto& info) { return std::string(info.param.nom); });

} // namespace

TEST_P(Trousseau, MemoriseRelitPuisOublie) {
    const auto& p = GetParam();
    ASSERT_FALSE(LireMotDePasse(adresse, p.utilisateur).has_value());
    EXPECT_TRUE(ErreurTrousseau().isEmpty()) << ErreurTrousseau().toStdString();

    ASSERT_TRUE(MemoriserMotDePasse(adresse, p.utilisateur, p.motDePasse))
        << ErreurTrousseau().toStdString();
    EXPECT_EQ(LireMotDePasse(adresse, p.utilisateur), p.motDePasse);

    OublierMotDePasse(adresse, p.utilisateur);
    EXPECT_TRUE(ErreurTrousseau().isEmpty()) << ErreurTrousseau().toStdString();
    EXPECT_FALSE(LireMotDePasse(adresse, p.utilisateur).has_value());
    EXPECT_TRUE(ErreurTrousseau().isEmpty()) << ErreurTrousseau().toStdString();
}

// The key is the user on the server (scheme, host, port): another user, or the same user on
// another server, never gets someone else's password; any book address of the server finds
// it; a new password replaces the old one.
TEST(TrousseauCles, UnMotDePasseParUtilisateurEtServeur) {
    const QUrl autre(QStringLiteral("https://autre.exemple.fr/secretariat/carnet/"));
    const QUrl autrePort(QStringLiteral("https://dav.exemple.fr:8443/secretariat/carnet/"));
    ASSERT_TRUE(MemoriserMotDePasse(adresse, QStringLiteral("secretariat"), QStringLiteral("un")));
    ASSERT_TRUE(MemoriserMotDePasse(adresse, QStringLiteral("direction"), QStringLiteral("deux")));
    ASSERT_TRUE(MemoriserMotDePasse(autre, QStringLiteral("secretariat"), QStringLiteral("trois")));
    ASSERT_TRUE(
        MemoriserMotDePasse(adresse, QStringLiteral("secretariat"), QStringLiteral("quatre")));

    EXPECT_EQ(LireMotDePasse(adresse, QStringLiteral("secretariat")), QStringLiteral("quatre"));
    EXPECT_EQ(LireMotDePasse(adresse, QStringLiteral("direction")), QStringLiteral("deux"));
    EXPECT_EQ(LireMotDePasse(autre, QStringLiteral("secretariat")), QStringLiteral("trois"));
    EXPECT_FALSE(LireMotDePasse(autrePort, QStringLiteral("secretariat")).has_value());
    for (const char* memeServeur : {"https://dav.exemple.fr/", "https://DAV.exemple.fr:443",
                                    "https://dav.exemple.fr/secretariat/cm2/"})
        EXPECT_EQ(
            LireMotDePasse(QUrl(QString::fromLatin1(memeServeur)), QStringLiteral("secretariat")),
            QStringLiteral("quatre"))
            << memeServeur;

    OublierMotDePasse(QUrl(QStringLiteral("https://dav.exemple.fr/")),
                      QStringLiteral("secretariat"));
    EXPECT_FALSE(LireMotDePasse(adresse, QStringLiteral("secretariat")).has_value());
    EXPECT_EQ(LireMotDePasse(adresse, QStringLiteral("direction")), QStringLiteral("deux"));

    OublierMotDePasse(adresse, QStringLiteral("direction"));
    OublierMotDePasse(autre, QStringLiteral("secretariat"));
}

TEST(TrousseauCles, CleDuServeurEtDeLUtilisateur) {
    EXPECT_EQ(CleTrousseau(QUrl(QStringLiteral("https://Dav.Exemple.fr/remote.php/dav/")),
                           QStringLiteral("secrétariat")),
              QStringLiteral("secrétariat@https://dav.exemple.fr:443"));
    EXPECT_EQ(CleTrousseau(QUrl(QStringLiteral("http://127.0.0.1:5232/paul/ecole/")),
                           QStringLiteral("paul")),
              QStringLiteral("paul@http://127.0.0.1:5232"));
}

// A stored password lives in the keyring only: no file of the private HOME (where a
// plain-file fallback or a log would put it) holds it, in UTF-8 or UTF-16.
TEST(TrousseauCles, AucunFichierNeContientLeMotDePasse) {
    const QString motDePasse =
        QStringLiteral("Repérable-7f3a9c-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(MemoriserMotDePasse(adresse, QStringLiteral("secretariat"), motDePasse))
        << ErreurTrousseau().toStdString();
    const QByteArray utf8 = motDePasse.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(motDePasse.utf16()),
                           motDePasse.size() * 2);
    int fichiers = 0;
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++fichiers;
        const QByteArray octets = f.readAll();
        EXPECT_FALSE(octets.contains(utf8)) << it.filePath().toStdString();
        EXPECT_FALSE(octets.contains(utf16)) << it.filePath().toStdString();
    }
    EXPECT_GT(fichiers, 0) << "le trousseau privé n'a rien écrit dans "
                           << QDir::homePath().toStdString();
    OublierMotDePasse(adresse, QStringLiteral("secretariat"));
}

// The window asks the keyring from its works' threads, a new one each time, while the
// command line asks from its main thread: every call is answered, whichever thread made
// the one before.
TEST(TrousseauCles, DUnFilALAutre) {
    const auto surUnFil = [](auto&& appel) {
        std::thread fil(appel);
        fil.join();
    };
    bool memorise = false;
    std::optional<QString> lu;
    surUnFil([&] {
        memorise =
            MemoriserMotDePasse(adresse, QStringLiteral("secretariat"), QStringLiteral("d'un fil"));
    });
    ASSERT_TRUE(memorise) << ErreurTrousseau().toStdString();
    surUnFil([&] { lu = LireMotDePasse(adresse, QStringLiteral("secretariat")); });
    EXPECT_EQ(lu, QStringLiteral("d'un fil"));
    EXPECT_EQ(LireMotDePasse(adresse, QStringLiteral("secretariat")), QStringLiteral("d'un fil"));
    surUnFil([&] { OublierMotDePasse(adresse, QStringLiteral("secretariat")); });
    EXPECT_FALSE(LireMotDePasse(adresse, QStringLiteral("secretariat")).has_value());
    EXPECT_TRUE(ErreurTrousseau().isEmpty()) << ErreurTrousseau().toStdString();
}

// Run with no session bus at all: a clear French answer, no crash, no wait.
TEST(SansTrousseau, ReponseClaireSansService) {
    EXPECT_FALSE(LireMotDePasse(adresse, QStringLiteral("secretariat")).has_value());
    EXPECT_FALSE(ErreurTrousseau().isEmpty());
    EXPECT_FALSE(MemoriserMotDePasse(adresse, QStringLiteral("secretariat"), QStringLiteral("x")));
    // in French, the keyring's own words (English, from the system) left out
    EXPECT_TRUE(
        ErreurTrousseau().startsWith(QStringLiteral("Le trousseau du système est indisponible : ")))
        << ErreurTrousseau().toStdString();
    EXPECT_FALSE(ErreurTrousseau().contains(QStringLiteral("org.freedesktop")))
        << ErreurTrousseau().toStdString();
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
