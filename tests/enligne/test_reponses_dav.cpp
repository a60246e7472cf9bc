// The servers' XML answers read into plain values, hostile ones included.
#include "enligne/reponses_dav.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace onde {
namespace {

TEST(ReponsesDav, CarnetsDUnDomicile) {
    // as a server lists a home: the home itself, a book offering 3.0 and 4.0, a calendar,
    // and properties it lacks in a propstat of their own
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"
             xmlns:K="urn:ietf:params:xml:ns:caldav">
 <response><href>/paul/</href>
  <propstat><prop><resourcetype><collection/></resourcetype></prop>
   <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/paul/%C3%A9cole/</href>
  <propstat><prop>
   <resourcetype><collection/><C:addressbook/></resourcetype>
   <displayname>Parents de l'&#233;cole</displayname>
   <C:supported-address-data>
    <C:address-data-type content-type="text/vcard" version="3.0"/>
    <C:address-data-type content-type="text/vcard" version="4.0"/>
   </C:supported-address-data>
  </prop><status>HTTP/1.1 200 OK</status></propstat>
  <propstat><prop><getetag/><C:addressbook-home-set/></prop>
   <status>HTTP/1.1 404 Not Found</status></propstat></response>
 <response><href>/paul/agenda/</href>
  <propstat><prop><resourcetype><collection/><K:calendar/></resourcetype></prop>
   <status>HTTP/1.1 200 OK</status></propstat></response>
 <sync-token>http://exemple/ns/sync/42</sync-token>
</multistatus>)";
    const Multistatus m = LireMultistatus(xml);
    ASSERT_TRUE(m.lu);
    ASSERT_EQ(m.reponses.size(), 3u);
    EXPECT_TRUE(m.reponses[0].collection);
    EXPECT_FALSE(m.reponses[0].carnet);
    const ReponseDav& carnet = m.reponses[1];
    EXPECT_EQ(carnet.href, u"/paul/%C3%A9cole/"_s);
    EXPECT_EQ(carnet.statut, 200);
    EXPECT_TRUE(carnet.carnet);
    EXPECT_EQ(carnet.nomAffiche, u"Parents de l'école"_s);
    EXPECT_EQ(carnet.versionsVCard, (QStringList{u"3.0"_s, u"4.0"_s}));
    EXPECT_TRUE(carnet.etag.isEmpty());
    EXPECT_TRUE(m.reponses[2].calendrier);
    EXPECT_FALSE(m.reponses[2].carnet);
}

TEST(ReponsesDav, PrincipalDomicileEtCartes) {
    const QByteArray xml =
        R"(<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">
 <d:response><d:href>/</d:href><d:propstat><d:prop>
  <d:current-user-principal><d:href>/paul/</d:href></d:current-user-principal>
  <c:addressbook-home-set><d:href> /paul/ </d:href><d:href>/partage/</d:href></c:addressbook-home-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/paul/ecole/onde-1.vcf</d:href><d:propstat><d:prop>
  <d:getetag>"e1"</d:getetag>
  <c:address-data><![CDATA[BEGIN:VCARD
FN:Zoé
END:VCARD
]]></c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/paul/ecole/parti.vcf</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>
</d:multistatus>)";
    const Multistatus m = LireMultistatus(xml);
    ASSERT_TRUE(m.lu);
    ASSERT_EQ(m.reponses.size(), 3u);
    EXPECT_EQ(m.reponses[0].principal, u"/paul/"_s);
    EXPECT_EQ(m.reponses[0].domicilesCarnets, (QStringList{u"/paul/"_s, u"/partage/"_s}));
    EXPECT_EQ(m.reponses[1].etag, u"\"e1\""_s);
    EXPECT_EQ(m.reponses[1].donneesCarte, "BEGIN:VCARD\nFN:Zo\xc3\xa9\nEND:VCARD\n");
    EXPECT_EQ(m.reponses[2].statut, 404);
}

// What is not a sound multistatus is not one: nothing of it is trusted.
struct CasRefuse {
    const char* nom;
    QByteArray octets;
};

class ReponsesRefusees : public testing::TestWithParam<CasRefuse> {};

TEST_P(ReponsesRefusees, RienNEstLu) {
    const Multistatus m = LireMultistatus(GetParam().octets);
    EXPECT_FALSE(m.lu);
    EXPECT_TRUE(m.reponses.empty());
}

QByteArray Imbrique(int profondeur) {
    return "<multistatus xmlns=\"DAV:\"><response>" + QByteArray("<a>").repeated(profondeur) +
           QByteArray("</a>").repeated(profondeur) + "</response></multistatus>";
}

INSTANTIATE_TEST_SUITE_P(
    Hostiles, ReponsesRefusees,
    testing::Values(
        CasRefuse{"Vide", ""}, CasRefuse{"PageHtml", "<html><body>Bienvenue</body></html>"},
        CasRefuse{"AutreEspace", "<multistatus xmlns=\"urn:autre\"><response/></multistatus>"},
        CasRefuse{"SansEspace", "<multistatus><response><href>/a</href></response></multistatus>"},
        CasRefuse{"Tronquee",
                  "<multistatus xmlns=\"DAV:\"><response><href>/a</href></response><resp"},
        CasRefuse{"BaliseMalFermee", "<multistatus xmlns=\"DAV:\"><response></href></multistatus>"},
        CasRefuse{"OctetsQuelconques", QByteArray("\x00\xff\xfe<\x01>\x80", 7)},
        CasRefuse{"MilliardDeRires",
                  "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\">"
                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                  "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                  "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                  "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                  "<multistatus xmlns=\"DAV:\"><response><href>&f;</href></response>"
                  "</multistatus>"},
        CasRefuse{"DeuxRacines", "<multistatus xmlns=\"DAV:\"/><multistatus xmlns=\"DAV:\"/>"}),
    [](const testing::TestParamInfo<CasRefuse>& info) { return std::string(info.param.nom); });

TEST(ReponsesDav, AucuneEntiteExterneNEstLue) {
    const Multistatus m = LireMultistatus(
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<multistatus xmlns=\"DAV:\"><response><href>&x;</href></response></multistatus>");
    for (const ReponseDav& r : m.reponses)
        EXPECT_FALSE(r.href.contains(u"root"_s));
}

TEST(ReponsesDav, ImbricationProfondeSansEffondrement) {
    const Multistatus m = LireMultistatus(Imbrique(100000));
    EXPECT_TRUE(m.lu);
    ASSERT_EQ(m.reponses.size(), 1u);
    EXPECT_TRUE(m.reponses[0].href.isEmpty());
}

TEST(ReponsesDav, LignesDeStatut) {
    EXPECT_EQ(CodeDeStatut(u"HTTP/1.1 412 Precondition Failed"), 412);
    EXPECT_EQ(CodeDeStatut(u"  HTTP/2 200 "), 200);
    EXPECT_EQ(CodeDeStatut(u"HTTP/1.1 2000 OK"), 0);
    EXPECT_EQ(CodeDeStatut(u"HTTP/1.1 abc"), 0);
    EXPECT_EQ(CodeDeStatut(u"200 OK"), 0);
    EXPECT_EQ(CodeDeStatut(u""), 0);
}

} // namespace
} // namespace onde
