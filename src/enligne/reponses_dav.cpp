#include "enligne/reponses_dav.h"

#include <QXmlStreamReader>

namespace onde {

namespace {

constexpr QStringView Dav = u"DAV:";
constexpr QStringView CardDav = u"urn:ietf:params:xml:ns:carddav";
constexpr QStringView CalDav = u"urn:ietf:params:xml:ns:caldav";

bool Est(const QXmlStreamReader& xml, QStringView espace, QStringView nom) {
    return xml.namespaceUri() == espace && xml.name() == nom;
}

// The text of the element just opened, its children's included; the reader is left on its
// end.
QString Texte(QXmlStreamReader& xml) {
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

// Skips the element just opened, whole.
void Passer(QXmlStreamReader& xml) {
    xml.skipCurrentElement();
}

// Every <href> inside the element just opened (current-user-principal…).
QStringList Hrefs(QXmlStreamReader& xml) {
    QStringList hrefs;
    while (xml.readNextStartElement()) {
        if (Est(xml, Dav, u"href"))
            hrefs << Texte(xml).trimmed();
        else
            Passer(xml);
    }
    return hrefs;
}

void LireTypeRessource(QXmlStreamReader& xml, ReponseDav& r) {
    while (xml.readNextStartElement()) {
        if (Est(xml, Dav, u"collection"))
            r.collection = true;
        else if (Est(xml, CardDav, u"addressbook"))
            r.carnet = true;
        else if (Est(xml, CalDav, u"calendar"))
            r.calendrier = true;
        Passer(xml);
    }
}

void LireDonneesAcceptees(QXmlStreamReader& xml, ReponseDav& r) {
    while (xml.readNextStartElement()) {
        if (Est(xml, CardDav, u"address-data-type")) {
            const auto attributs = xml.attributes();
            const QString type = attributs.value(QLatin1String("content-type")).toString();
            const QString version = attributs.value(QLatin1String("version")).toString();
            // a type without version is 3.0 by the CardDAV default
            if (type.isEmpty() || type.compare(u"text/vcard", Qt::CaseInsensitive) == 0)
                r.versionsVCard << (version.isEmpty() ? QStringLiteral("3.0") : version);
        }
        Passer(xml);
    }
}

void LireProprietes(QXmlStreamReader& xml, ReponseDav& r) {
    while (xml.readNextStartElement()) {
        if (Est(xml, Dav, u"getetag"))
            r.etag = Texte(xml).trimmed();
        else if (Est(xml, Dav, u"displayname"))
            r.nomAffiche = Texte(xml).trimmed();
        else if (Est(xml, Dav, u"resourcetype"))
            LireTypeRessource(xml, r);
        else if (Est(xml, CardDav, u"supported-address-data"))
            LireDonneesAcceptees(xml, r);
        else if (Est(xml, Dav, u"current-user-principal")) {
            const QStringList hrefs = Hrefs(xml);
            if (!hrefs.isEmpty())
                r.principal = hrefs.first();
        } else if (Est(xml, CardDav, u"addressbook-home-set"))
            r.domicilesCarnets = Hrefs(xml);
        else if (Est(xml, CardDav, u"address-data"))
            r.donneesCarte = Texte(xml).toUtf8();
        else
            Passer(xml);
    }
}

void LirePropstat(QXmlStreamReader& xml, ReponseDav& r) {
    ReponseDav trouvees;
    int statut = 0;
    while (xml.readNextStartElement()) {
        if (Est(xml, Dav, u"prop"))
            LireProprietes(xml, trouvees);
        else if (Est(xml, Dav, u"status"))
            statut = CodeDeStatut(Texte(xml));
        else
            Passer(xml);
    }
    if (statut < 200 || statut > 299)
        return;
    if (r.statut == 0)
        r.statut = statut;
    r.etag = trouvees.etag.isEmpty() ? r.etag : trouvees.etag;
    r.nomAffiche = trouvees.nomAffiche.isEmpty() ? r.nomAffiche : trouvees.nomAffiche;
    r.collection = r.collection || trouvees.collection;
    r.carnet = r.carnet || trouvees.carnet;
    r.calendrier = r.calendrier || trouvees.calendrier;
    r.versionsVCard += trouvees.versionsVCard;
    r.principal = trouvees.principal.isEmpty() ? r.principal : trouvees.principal;
    r.domicilesCarnets += trouvees.domicilesCarnets;
    if (!trouvees.donneesCarte.isEmpty())
        r.donneesCarte = trouvees.donneesCarte;
}

ReponseDav LireReponse(QXmlStreamReader& xml) {
    ReponseDav r;
    int statutPropre = 0;
    while (xml.readNextStartElement()) {
        if (Est(xml, Dav, u"href")) {
            // a response may name several resources with one status: the first is kept
            const QString href = Texte(xml).trimmed();
            if (r.href.isEmpty())
                r.href = href;
        } else if (Est(xml, Dav, u"status"))
            statutPropre = CodeDeStatut(Texte(xml));
        else if (Est(xml, Dav, u"propstat"))
            LirePropstat(xml, r);
        else
            Passer(xml);
    }
    if (statutPropre != 0)
        r.statut = statutPropre;
    return r;
}

} // namespace

int CodeDeStatut(QStringView ligne) {
    // "HTTP/x" then three digits standing alone
    const QStringView texte = ligne.trimmed();
    const qsizetype espace = texte.indexOf(u' ');
    if (!texte.startsWith(u"HTTP/") || espace < 0)
        return 0;
    const QStringView reste = texte.sliced(espace + 1);
    if (reste.size() < 3 || (reste.size() > 3 && reste[3] != u' '))
        return 0;
    int valeur = 0;
    for (const QChar c : reste.first(3)) {
        if (c < u'0' || c > u'9')
            return 0;
        valeur = valeur * 10 + (c.unicode() - u'0');
    }
    return valeur >= 100 ? valeur : 0;
}

Multistatus LireMultistatus(QByteArrayView octets) {
    Multistatus resultat;
    QXmlStreamReader xml(octets.toByteArray());
    if (!xml.readNextStartElement() || !Est(xml, Dav, u"multistatus"))
        return resultat;
    while (xml.readNextStartElement()) {
        if (Est(xml, Dav, u"response"))
            resultat.reponses.push_back(LireReponse(xml));
        else
            Passer(xml);
    }
    // the rest must be well formed too: a cut answer is no answer
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return Multistatus();
    resultat.lu = true;
    return resultat;
}

} // namespace onde
