#include "books/ldif.h"
#include "books/ldif_interne.h"

#include "contacts_essai.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

using namespace onde;
using namespace onde::essai;

namespace {

TEST(EcrireLigne, TexteOuVideSuiviDeCRLF) {
    EcrivainLignes carnet(Encodage::Ansi);
    EcrireLigne(carnet, u"cn:  Élève");
    EcrireLigne(carnet, QStringView());
    EcrireLigne(carnet, u"fin");
    EXPECT_TRUE(MemesOctets(carnet.octets(), QByteArray("cn:  \xC9l\xE8ve\r\n\r\nfin\r\n")));
}

// Stamps worked out by hand: seconds from 1 March 1901 03:36:00 (day 426.15) to the
// local wall-clock moment, a day being 86400 s of the local calendar.
struct CasDate {
    QDateTime moment;
    double jours;
    const char* horodatage;
};

class Horodatage : public testing::TestWithParam<CasDate> {};

TEST_P(Horodatage, DateConnue) {
    const CasDate& cas = GetParam();
    const double jours = JoursDepuis1899(cas.moment);
    EXPECT_DOUBLE_EQ(jours, cas.jours);
    EXPECT_EQ(HorodatageLDIF(jours), QString::fromLatin1(cas.horodatage));
}

INSTANTIATE_TEST_SUITE_P(
    Dates, Horodatage,
    testing::Values(
        // day 0 itself: 426.15 days before the origin of the stamps
        CasDate{QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0, "-36819360"},
        CasDate{QDateTime(QDate(1901, 3, 1), QTime(3, 36)), 426.15, "0"},
        CasDate{QDateTime(QDate(1901, 3, 1), QTime(3, 35, 59)), 426.0 + 12959.0 / 86400.0, "-1"},
        CasDate{QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 36526.0, "3119027040"},
        // 46370 days after day 0, plus 10.5 hours
        CasDate{QDateTime(QDate(2026, 12, 14), QTime(10, 30)), 46370.4375, "3969586440"},
        // fractions of a second go to the nearest second
        CasDate{QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0, 400)), 46370.4375 + 0.4 / 86400.0,
                "3969586440"},
        CasDate{QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0, 600)), 46370.4375 + 0.6 / 86400.0,
                "3969586441"}));

// Day counts chosen so that (D − 426.15) × 86400 lands exactly on a half in double
// arithmetic: the half goes to the even neighbour, downwards as well as upwards.
TEST(Horodatage, MiChemin_VersLePair) {
    // 46370 + 16/4096 days gives 3969548977.5
    EXPECT_EQ(HorodatageLDIF(46370.00390625), u"3969548978");
    // 46370 + 48/4096 days gives 3969549652.5
    EXPECT_EQ(HorodatageLDIF(46370.01171875), u"3969549652");
}

// The stamp counts wall-clock time, not elapsed time. Across the change to summer time
// (29 March 2026, Paris) two moments one real hour apart show wall clocks two hours
// apart, so their stamps differ by 7200: the hour elapsed plus a step of 3600. Across
// the change back (25 October 2026) the wall clock shows 02:30 twice, one real hour
// apart, and the two stamps are equal: a step of −3600.
struct CasHeureEte {
    const char* nom;
    bool heureLocaleDuSysteme; // a Qt::LocalTime moment under TZ, else a QTimeZone one
};

class HeureEte : public testing::TestWithParam<CasHeureEte> {
protected:
    void SetUp() override {
        if (!QTimeZone(QByteArrayLiteral("Europe/Paris")).isValid())
            GTEST_SKIP() << "no time-zone data for Europe/Paris";
        if (GetParam().heureLocaleDuSysteme) {
#ifdef Q_OS_WIN
            // Windows' local time follows the zone set in Windows, whatever TZ says.
            if (QTimeZone::systemTimeZoneId() != QByteArrayLiteral("Europe/Paris"))
                GTEST_SKIP() << "sous Windows, l'heure locale suit le fuseau du système ("
                             << QTimeZone::systemTimeZoneId().toStdString()
                             << ") et non TZ : ce cas vaut pour un système à l'heure de Paris";
#else
            m_ancienTZ = qgetenv("TZ");
            m_avaitTZ = qEnvironmentVariableIsSet("TZ");
            qputenv("TZ", "Europe/Paris");
            tzset();
#endif
        }
    }
    void TearDown() override {
#ifndef Q_OS_WIN
        if (GetParam().heureLocaleDuSysteme) {
            if (m_avaitTZ)
                qputenv("TZ", m_ancienTZ);
            else
                qunsetenv("TZ");
            tzset();
        }
#endif
    }
    // The wall-clock moment of a UTC instant in Paris.
    QDateTime aParis(QDate jour, QTime heureUtc) const {
        const QDateTime utc(jour, heureUtc, Qt::UTC);
        if (GetParam().heureLocaleDuSysteme)
            return utc.toLocalTime();
        return utc.toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Paris")));
    }
    qint64 horodatage(const QDateTime& moment) const {
        return HorodatageLDIF(JoursDepuis1899(moment)).toLongLong();
    }

private:
    QByteArray m_ancienTZ;
    bool m_avaitTZ = false;
};

TEST_P(HeureEte, SuitLHeureMurale) {
    const QDateTime avantEte = aParis(QDate(2026, 3, 29), QTime(0, 30));
    const QDateTime apresEte = aParis(QDate(2026, 3, 29), QTime(1, 30));
    ASSERT_EQ(avantEte.time(), QTime(1, 30));
    ASSERT_EQ(apresEte.time(), QTime(3, 30));
    EXPECT_EQ(horodatage(apresEte) - horodatage(avantEte), 3600 + 3600);

    const QDateTime avantHiver = aParis(QDate(2026, 10, 25), QTime(0, 30));
    const QDateTime apresHiver = aParis(QDate(2026, 10, 25), QTime(1, 30));
    ASSERT_EQ(avantHiver.time(), QTime(2, 30));
    ASSERT_EQ(apresHiver.time(), QTime(2, 30));
    EXPECT_EQ(horodatage(apresHiver) - horodatage(avantHiver), 3600 - 3600);
}

INSTANTIATE_TEST_SUITE_P(Paris, HeureEte,
                         testing::Values(CasHeureEte{"HeureLocale", true},
                                         CasHeureEte{"FuseauNomme", false}),
                         [](const testing::TestParamInfo<CasHeureEte>& info) {
                             return std::string(info.param.nom);
                         });

// Entries written in the same second carry the same stamp.
TEST(Horodatage, MemeSeconde_MemeValeur) {
    const QDateTime moment(QDate(2026, 12, 14), QTime(10, 30, 0, 100));
    EXPECT_EQ(HorodatageLDIF(JoursDepuis1899(moment)),
              HorodatageLDIF(JoursDepuis1899(moment.addMSecs(300))));
}

} // namespace

namespace {

// The default clock gives the instant of the call with the system's local wall clock.
TEST(HeureLocale, InstantEtHeureMuraleDuSysteme) {
    const QDateTime avant = QDateTime::currentDateTime();
    const QDateTime maintenant = HeureLocale();
    const QDateTime apres = QDateTime::currentDateTime();
    EXPECT_LE(avant.toMSecsSinceEpoch(), maintenant.toMSecsSinceEpoch());
    EXPECT_LE(maintenant.toMSecsSinceEpoch(), apres.toMSecsSinceEpoch());
    const QDateTime local = maintenant.toLocalTime();
    EXPECT_EQ(maintenant.date(), local.date());
    EXPECT_EQ(maintenant.time(), local.time());
}

} // namespace
