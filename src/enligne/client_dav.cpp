#include "enligne/client_dav.h"

#include "enligne/reponses_dav.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <deque>

namespace onde {

namespace {

// Requests in flight at once: as many as a browser opens to one server, enough to hide
// the round trips, few enough for a small school server (and HTTP/1.1 gives six
// connections to a host).
constexpr size_t EnVol = 6;
// A request that gets nothing for so long is given up: the server is unreachable.
constexpr int DelaiMs = 60 * 1000;
// Redirections followed for one request.
constexpr int RedirectionsMax = 5;
// A request the server asks to send again later (429, 503) is sent again so many times,
// after the wait it asks for (bounded), else after 1, 2, 4, 8, 16 seconds.
constexpr int RelancesMax = 5;
constexpr int AttenteMaxSecondes = 60;

QMutex verrouAutorites;
QList<QSslCertificate>& AutoritesAjoutees() {
    static QList<QSslCertificate> autorites;
    return autorites;
}

// QtNetwork's own threads in this process, by their system ids: each bears its object's
// name, "QNetworkAccessManager thread", which Linux cuts to 15 characters.
QStringList FilsDuReseau() {
    QStringList fils;
#ifdef Q_OS_LINUX
    const QDir taches(QStringLiteral("/proc/self/task"));
    for (const QString& tache : taches.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile nom(taches.filePath(tache + QStringLiteral("/comm")));
        if (nom.open(QIODevice::ReadOnly) && nom.readAll().startsWith("QNetworkAccessM"))
            fils << tache;
    }
#endif
    return fils;
}

QString Affiche(const QUrl& adresse) {
    return adresse.toDisplayString(QUrl::RemoveUserInfo);
}

ErreurDav Erreur(ErreurDav::Genre genre, int statut, const QUrl& adresse, const QString& texte) {
    ErreurDav e;
    e.genre = genre;
    e.statut = statut;
    e.adresse = adresse;
    e.texte = texte;
    return e;
}

ErreurDav ErreurReseau(QNetworkReply::NetworkError erreur, const QUrl& adresse, bool certificat) {
    if (certificat || erreur == QNetworkReply::SslHandshakeFailedError)
        return Erreur(ErreurDav::Genre::Certificat, 0, adresse,
                      QStringLiteral("Le certificat du serveur %1 n'est pas reconnu par cet "
                                     "ordinateur : connexion refusée, rien n'a été envoyé.")
                          .arg(HoteEtPort(adresse)));
    QString raison;
    switch (erreur) {
    case QNetworkReply::ConnectionRefusedError:
        raison = QStringLiteral("connexion refusée");
        break;
    case QNetworkReply::HostNotFoundError:
        raison = QStringLiteral("nom de serveur inconnu");
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        raison = QStringLiteral("pas de réponse");
        break;
    case QNetworkReply::RemoteHostClosedError:
        raison = QStringLiteral("connexion coupée par le serveur");
        break;
    default:
        raison = QStringLiteral("réseau indisponible");
        break;
    }
    return Erreur(
        ErreurDav::Genre::Reseau, 0, adresse,
        QStringLiteral("Serveur injoignable : %1 (%2).").arg(HoteEtPort(adresse), raison));
}

// How long the server asks to wait (Retry-After: seconds or a date), bounded; without it,
// a wait that doubles at each new try.
int Attente(const QByteArray& apres, int relance) {
    const QByteArray texte = apres.trimmed();
    bool nombre = false;
    const qint64 secondes = texte.toLongLong(&nombre);
    if (nombre)
        return int(std::clamp<qint64>(secondes, 0, AttenteMaxSecondes));
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(texte), Qt::RFC2822Date);
    if (date.isValid())
        return int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().secsTo(date), 0,
                                      AttenteMaxSecondes));
    return std::min(1 << relance, AttenteMaxSecondes);
}

// The last piece of a path, decoded: a resource's name.
QString NomDeRessourceDe(const QUrl& adresse) {
    QString chemin = adresse.path(QUrl::FullyDecoded);
    while (chemin.endsWith(QLatin1Char('/')))
        chemin.chop(1);
    return chemin.mid(chemin.lastIndexOf(QLatin1Char('/')) + 1);
}

// Two addresses of one collection, with or without their last "/".
bool MemeCollection(const QUrl& a, const QUrl& b) {
    QString pa = a.path(QUrl::FullyDecoded);
    QString pb = b.path(QUrl::FullyDecoded);
    while (pa.endsWith(QLatin1Char('/')))
        pa.chop(1);
    while (pb.endsWith(QLatin1Char('/')))
        pb.chop(1);
    return pa == pb;
}

QUrl EnCollection(QUrl adresse) {
    if (!adresse.path().endsWith(QLatin1Char('/')))
        adresse.setPath(adresse.path() + QLatin1Char('/'));
    return adresse;
}

QByteArray EchapperXml(const QString& texte) {
    return texte.toHtmlEscaped().toUtf8();
}

const QByteArray TypeXml = "application/xml; charset=utf-8";

const QByteArray CorpsDecouverte =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop>"
    "<d:resourcetype/><d:displayname/><d:current-user-principal/>"
    "<c:addressbook-home-set/><c:supported-address-data/></d:prop></d:propfind>";

const QByteArray CorpsListe =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>";

ReponseHttp Propfind(ClientDav& client, const QUrl& adresse, int profondeur,
                     const QByteArray& corps) {
    return client.executer({"PROPFIND", adresse, corps, {{"Content-Type", TypeXml}}, profondeur});
}

const ReponseDav* ReponseDe(const Multistatus& m, const QUrl& adresse) {
    for (const ReponseDav& r : m.reponses)
        if (MemeCollection(adresse.resolved(QUrl(r.href)), adresse))
            return &r;
    return m.reponses.size() == 1 ? &m.reponses.front() : nullptr;
}

ErreurDav PasCardDav(const QUrl& adresse) {
    return Erreur(ErreurDav::Genre::PasUnCarnet, 0, adresse,
                  QStringLiteral("« %1 » n'est pas un carnet d'adresses CardDAV, ni un serveur "
                                 "qui en propose.")
                      .arg(Affiche(adresse)));
}

// An answer that ends the discovery where it stands.
bool Bloquante(const ReponseHttp& r) {
    return r.statut == 0 || r.statut == 401 || r.statut == 403 || !r.ailleurs.isEmpty();
}

// The message of a DAV error body (<d:error><s:message>…), as SabreDAV and Nextcloud give.
QString MessageDav(const QByteArray& corps) {
    QXmlStreamReader xml(corps);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"message")
            return xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }
    return QString();
}

} // namespace

bool VersCetOrdinateur(const QUrl& adresse) {
    const QString hote = adresse.host();
    if (hote.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(hote);
    return !ip.isNull() && ip.isLoopback();
}

bool MemeServeur(const QUrl& a, const QUrl& b) {
    const QString schema = a.scheme().toLower();
    const int defaut = schema == u"https" ? 443 : 80;
    return schema == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaut) == b.port(defaut);
}

ClientDav::ClientDav(const QString& utilisateur, const QString& motDePasse)
    : m_reseau(std::make_unique<QNetworkAccessManager>()),
      m_tls(QSslConfiguration::defaultConfiguration()), m_filsDAutres(FilsDuReseau()) {
    {
        const QMutexLocker garde(&verrouAutorites);
        if (!AutoritesAjoutees().isEmpty())
            m_tls.addCaCertificates(AutoritesAjoutees());
    }
    // sent with the first request: a server that asks for it would cost a round trip each
    if (!utilisateur.isEmpty() || !motDePasse.isEmpty())
        m_autorisation =
            "Basic " + (utilisateur + QLatin1Char(':') + motDePasse).toUtf8().toBase64();
}

ClientDav::~ClientDav() {
    // Qt lets its network thread go without joining it, and that thread still calls
    // OpenSSL as it ends: should the process end meanwhile, OpenSSL's exit handler frees
    // what the thread is using, and the program crashes on its way out. The thread is
    // given a few seconds to be gone.
    m_reseau.reset();
    const QDeadlineTimer delai(3000);
    const auto leNotreVit = [this] {
        const QStringList fils = FilsDuReseau();
        return std::any_of(fils.begin(), fils.end(),
                           [this](const QString& f) { return !m_filsDAutres.contains(f); });
    };
    while (leNotreVit() && !delai.hasExpired())
        QThread::msleep(1);
}

void ClientDav::FaireConfianceA(const QList<QSslCertificate>& autorites) {
    const QMutexLocker garde(&verrouAutorites);
    AutoritesAjoutees() += autorites;
}

ReponseHttp ClientDav::executer(const RequeteDav& requete) {
    return executer(std::vector<RequeteDav>{requete}).front();
}

std::vector<ReponseHttp> ClientDav::executer(const std::vector<RequeteDav>& requetes,
                                             const Suivi& suivi) {
    std::vector<ReponseHttp> reponses(requetes.size());
    struct Etat {
        QUrl url;
        int redirections = 0;
        int relances = 0;
    };
    std::vector<Etat> etats(requetes.size());
    std::deque<size_t> aLancer;
    for (size_t i = 0; i < requetes.size(); ++i) {
        etats[i].url = requetes[i].url;
        aLancer.push_back(i);
    }
    QEventLoop boucle;
    size_t enCours = 0;
    bool arretee = false;
    QDeadlineTimer pause; // the server asked to wait until then
    QSet<QNetworkReply*> enVol;
    const auto toutFini = [&] { return enCours == 0 && aLancer.empty(); };
    const auto arreter = [&] {
        arretee = true;
        for (const size_t i : aLancer)
            reponses[i].sort = ReponseHttp::Sort::NonEnvoyee;
        aLancer.clear();
    };
    std::function<void()> lancer = [&] {
        while (enCours < EnVol && !aLancer.empty()) {
            if (arretee || (suivi.arret && suivi.arret()) || (m_abandon && m_abandon())) {
                arreter();
                break;
            }
            if (!pause.hasExpired())
                break;
            const size_t i = aLancer.front();
            aLancer.pop_front();
            const RequeteDav& requete = requetes[i];
            QNetworkRequest q(etats[i].url);
            q.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
            q.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           QNetworkRequest::ManualRedirectPolicy);
            q.setTransferTimeout(DelaiMs);
            q.setSslConfiguration(m_tls);
            if (!m_autorisation.isEmpty())
                q.setRawHeader("Authorization", m_autorisation);
            if (requete.profondeur >= 0)
                q.setRawHeader("Depth", QByteArray::number(requete.profondeur));
            for (const auto& [nom, valeur] : requete.entetes)
                q.setRawHeader(nom, valeur);
            QNetworkReply* reponse =
                requete.corps.isEmpty() && requete.methode == "DELETE"
                    ? m_reseau->sendCustomRequest(q, requete.methode)
                    : m_reseau->sendCustomRequest(q, requete.methode, requete.corps);
            ++enCours;
            enVol.insert(reponse);
            auto certificat = std::make_shared<bool>(false);
            QObject::connect(reponse, &QNetworkReply::sslErrors, reponse,
                             [certificat](const QList<QSslError>&) { *certificat = true; });
            QObject::connect(
                reponse, &QNetworkReply::finished, &boucle, [&, reponse, i, certificat] {
                    enVol.remove(reponse);
                    reponse->deleteLater();
                    --enCours;
                    ReponseHttp r;
                    r.url = etats[i].url;
                    r.statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    r.raison = reponse->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                   .toString()
                                   .simplified();
                    r.corps = reponse->readAll();
                    r.etag = reponse->rawHeader("ETag");
                    r.dav = reponse->rawHeader("DAV");
                    if (r.statut == 0) {
                        // Even a connection refused may come after the request was written on a
                        // connection that closed, which QtNetwork then sends again on its own:
                        // every request that left without an answer may have arrived. Only a
                        // certificate refused stops it before anything is written.
                        const QNetworkReply::NetworkError erreur = reponse->error();
                        r.sort = (erreur == QNetworkReply::OperationCanceledError && arretee) ||
                                         *certificat ||
                                         erreur == QNetworkReply::SslHandshakeFailedError
                                     ? ReponseHttp::Sort::NonEnvoyee
                                     : ReponseHttp::Sort::SansReponse;
                        r.erreur = ErreurReseau(erreur, etats[i].url, *certificat);
                    }
                    const QByteArray location = reponse->rawHeader("Location");
                    const bool redirigee = (r.statut == 301 || r.statut == 302 || r.statut == 307 ||
                                            r.statut == 308) &&
                                           !location.isEmpty();
                    bool encore = false;
                    if (redirigee && etats[i].redirections < RedirectionsMax) {
                        const QUrl suivante = etats[i].url.resolved(QUrl::fromEncoded(location));
                        if (MemeServeur(suivante, etats[i].url)) {
                            etats[i].url = suivante;
                            ++etats[i].redirections;
                            encore = true;
                        } else {
                            r.ailleurs = suivante;
                        }
                    }
                    if ((r.statut == 429 || r.statut == 503) && etats[i].relances < RelancesMax &&
                        !arretee) {
                        const int secondes =
                            Attente(reponse->rawHeader("Retry-After"), etats[i].relances);
                        ++etats[i].relances;
                        // every request waits: the server asks it of the client, not of one card
                        if (pause.remainingTime() < qint64(secondes) * 1000)
                            pause.setRemainingTime(qint64(secondes) * 1000);
                        if (suivi.attente)
                            suivi.attente(secondes);
                        encore = true;
                    }
                    if (encore) {
                        aLancer.push_front(i);
                    } else {
                        reponses[i] = std::move(r);
                        if (suivi.fait)
                            suivi.fait(i, reponses[i]);
                    }
                    lancer();
                    if (toutFini())
                        boucle.quit();
                });
        }
    };
    // a tenth of a second: the end of a wait, a stop during it, the abandon of a reading
    QTimer veille;
    QObject::connect(&veille, &QTimer::timeout, &boucle, [&] {
        if (m_abandon && m_abandon() && !arretee) {
            arreter();
            // each cut answer comes back through its own `finished`
            const QSet<QNetworkReply*> coupees = enVol;
            for (QNetworkReply* reponse : coupees)
                reponse->abort();
        } else if (!aLancer.empty() && !pause.hasExpired() && suivi.arret && suivi.arret()) {
            arreter();
        }
        lancer();
        if (toutFini())
            boucle.quit();
    });
    veille.start(100);
    lancer();
    if (!toutFini())
        boucle.exec();
    return reponses;
}

ErreurDav ErreurDe(const ReponseHttp& reponse, const QUrl& adresse) {
    using G = ErreurDav::Genre;
    if (reponse.erreur)
        return *reponse.erreur;
    if (!reponse.ailleurs.isEmpty())
        return Erreur(G::Serveur, reponse.statut, adresse,
                      QStringLiteral("Le serveur renvoie « %1 » vers « %2 », sur un autre "
                                     "serveur : le programme ne l'y suit pas (le mot de passe "
                                     "n'y va pas). Donnez plutôt cette adresse-là si elle est "
                                     "sûre.")
                          .arg(Affiche(adresse), Affiche(reponse.ailleurs)));
    switch (reponse.statut) {
    case 401:
        return Erreur(G::Authentification, 401, adresse,
                      QStringLiteral("Le serveur %1 refuse l'identifiant ou le mot de passe "
                                     "(erreur 401).")
                          .arg(HoteEtPort(adresse)));
    case 403:
        return Erreur(G::Acces, 403, adresse,
                      QStringLiteral("Le serveur refuse l'accès à « %1 » (erreur 403).")
                          .arg(Affiche(adresse)));
    case 404:
        return Erreur(G::Introuvable, 404, adresse,
                      QStringLiteral("Introuvable sur le serveur : « %1 » (erreur 404).")
                          .arg(Affiche(adresse)));
    case 507:
        return Erreur(G::Quota, 507, adresse,
                      QStringLiteral("Le serveur %1 n'a plus de place pour ce compte (erreur "
                                     "507 : espace de stockage plein).")
                          .arg(HoteEtPort(adresse)));
    case 429:
    case 503:
        return Erreur(G::Attente, reponse.statut, adresse,
                      QStringLiteral("Le serveur %1 demande encore d'attendre après %2 essais "
                                     "(erreur %3 : serveur surchargé ou trop de requêtes).")
                          .arg(HoteEtPort(adresse))
                          .arg(RelancesMax + 1)
                          .arg(reponse.statut));
    default:
        return Erreur(G::Serveur, reponse.statut, adresse,
                      QStringLiteral("Le serveur a répondu par l'erreur %1 pour « %2 ».")
                          .arg(reponse.statut)
                          .arg(Affiche(adresse)));
    }
}

QString RaisonDuServeur(const ReponseHttp& reponse) {
    QString raison = MessageDav(reponse.corps);
    if (raison.isEmpty() && !reponse.corps.trimmed().startsWith('<')) {
        // a plain text, its first line, as long as a reader takes in at a glance
        raison = QString::fromUtf8(reponse.corps.trimmed()).section(u'\n', 0, 0).simplified();
        if (raison.size() > 200)
            raison = raison.left(200) + QStringLiteral("…");
    }
    if (raison.isEmpty())
        raison = reponse.raison;
    return raison;
}

CarnetsTrouves DecouvrirCarnets(ClientDav& client, const QUrl& adresse) {
    CarnetsTrouves d;
    const ReponseHttp premiere = Propfind(client, adresse, 0, CorpsDecouverte);
    const QUrl ici = premiere.url;
    if (Bloquante(premiere)) {
        d.erreur = ErreurDe(premiere, ici);
        return d;
    }
    const Multistatus m = premiere.statut == 207 ? LireMultistatus(premiere.corps) : Multistatus();
    const ReponseDav* propre = m.lu ? ReponseDe(m, ici) : nullptr;
    if (propre && propre->carnet) {
        d.carnets.push_back(
            CarnetTrouve{EnCollection(ici), propre->nomAffiche, propre->versionsVCard});
        return d;
    }
    if (propre && propre->calendrier) {
        d.erreur = Erreur(ErreurDav::Genre::PasUnCarnet, 0, adresse,
                          QStringLiteral("« %1 » est un agenda (CalDAV), pas un carnet "
                                         "d'adresses.")
                              .arg(Affiche(adresse)));
        return d;
    }
    QString principal = propre ? propre->principal : QString();
    QStringList domiciles = propre ? propre->domicilesCarnets : QStringList();
    QUrl base = ici;
    const QString chemin = adresse.path();
    if (principal.isEmpty() && domiciles.isEmpty() && (chemin.isEmpty() || chemin == u"/")) {
        // the server's address: the well-known place says where its books are
        const ReponseHttp r =
            Propfind(client, adresse.resolved(QUrl(QStringLiteral("/.well-known/carddav"))), 0,
                     CorpsDecouverte);
        if (Bloquante(r)) {
            d.erreur = ErreurDe(r, r.url);
            return d;
        }
        const Multistatus mc = r.statut == 207 ? LireMultistatus(r.corps) : Multistatus();
        if (const ReponseDav* p = mc.lu ? ReponseDe(mc, r.url) : nullptr) {
            principal = p->principal;
            domiciles = p->domicilesCarnets;
            base = r.url;
        }
    }
    if (principal.isEmpty() && domiciles.isEmpty()) {
        d.erreur = premiere.statut == 404 ? ErreurDe(premiere, ici) : PasCardDav(adresse);
        return d;
    }
    if (domiciles.isEmpty()) {
        const ReponseHttp r = Propfind(client, base.resolved(QUrl(principal)), 0, CorpsDecouverte);
        if (r.statut != 207) {
            d.erreur = Bloquante(r) || r.statut == 404 ? ErreurDe(r, r.url) : PasCardDav(adresse);
            return d;
        }
        const Multistatus mp = LireMultistatus(r.corps);
        if (const ReponseDav* p = mp.lu ? ReponseDe(mp, r.url) : nullptr)
            domiciles = p->domicilesCarnets;
        base = r.url;
    }
    if (domiciles.isEmpty()) {
        d.erreur = PasCardDav(adresse);
        return d;
    }
    const ReponseHttp r =
        Propfind(client, EnCollection(base.resolved(QUrl(domiciles.first()))), 1, CorpsDecouverte);
    const QUrl domicile = EnCollection(r.url);
    const Multistatus md = r.statut == 207 ? LireMultistatus(r.corps) : Multistatus();
    if (!md.lu) {
        d.erreur = r.statut == 207 ? PasCardDav(adresse) : ErreurDe(r, domicile);
        return d;
    }
    d.domicile = domicile;
    for (const ReponseDav& rep : md.reponses)
        if (rep.carnet)
            d.carnets.push_back(CarnetTrouve{EnCollection(domicile.resolved(QUrl(rep.href))),
                                             rep.nomAffiche, rep.versionsVCard});
    return d;
}

std::optional<ErreurDav> CreerCarnet(ClientDav& client, const QUrl& carnet, const QString& nom) {
    const QByteArray corps =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
        "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype><d:displayname>" +
        EchapperXml(nom) + "</d:displayname></d:prop></d:set></d:mkcol>";
    const ReponseHttp r =
        client.executer({"MKCOL", EnCollection(carnet), corps, {{"Content-Type", TypeXml}}});
    if (r.statut == 201)
        return std::nullopt;
    ErreurDav e = ErreurDe(r, carnet);
    if (r.statut == 0 || r.statut == 401)
        return e;
    // the server refused, whatever the words: what the user can do about it
    e.genre = ErreurDav::Genre::CreationRefusee;
    const QString raison = RaisonDuServeur(r);
    e.texte = QStringLiteral("Le serveur refuse de créer le carnet d'adresses « %1 » (erreur "
                             "%2%3). Le compte en a peut-être déjà autant qu'il peut en avoir, "
                             "ou n'a pas le droit d'en créer : créez-le depuis le site du "
                             "serveur, ou choisissez un carnet qui existe.")
                  .arg(nom)
                  .arg(r.statut)
                  .arg(raison.isEmpty() ? QString() : QStringLiteral(" : « %1 »").arg(raison));
    return e;
}

std::optional<ErreurDav> ListerCarnet(ClientDav& client, const QUrl& carnet,
                                      std::vector<RessourceCarnet>& ressources) {
    const ReponseHttp r = Propfind(client, carnet, 1, CorpsListe);
    if (r.statut != 207)
        return ErreurDe(r, carnet);
    const Multistatus m = LireMultistatus(r.corps);
    if (!m.lu)
        return PasCardDav(carnet);
    for (const ReponseDav& rep : m.reponses) {
        const QUrl url = r.url.resolved(QUrl(rep.href));
        if (rep.collection || MemeCollection(url, r.url) || (rep.statut != 0 && rep.statut != 200))
            continue;
        ressources.push_back({url, NomDeRessourceDe(url), rep.etag});
    }
    return std::nullopt;
}

std::optional<ErreurDav> LireCartes(ClientDav& client, const QUrl& carnet, const QList<QUrl>& urls,
                                    std::vector<std::pair<QUrl, QByteArray>>& cartes) {
    // a few hundred a request: a large book in a few round trips, none too big for a server
    constexpr qsizetype ParRequete = 200;
    std::vector<RequeteDav> requetes;
    for (qsizetype debut = 0; debut < urls.size(); debut += ParRequete) {
        QByteArray corps = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<c:addressbook-multiget xmlns:d=\"DAV:\" "
                           "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                           "<d:prop><d:getetag/><c:address-data/></d:prop>";
        for (const QUrl& url : urls.mid(debut, ParRequete))
            corps += "<d:href>" + EchapperXml(url.path(QUrl::FullyEncoded)) + "</d:href>";
        corps += "</c:addressbook-multiget>";
        requetes.push_back({"REPORT", carnet, corps, {{"Content-Type", TypeXml}}, 1});
    }
    for (const ReponseHttp& r : client.executer(requetes)) {
        if (r.statut != 207)
            return ErreurDe(r, carnet);
        const Multistatus m = LireMultistatus(r.corps);
        if (!m.lu)
            return PasCardDav(carnet);
        for (const ReponseDav& rep : m.reponses)
            if ((rep.statut == 0 || rep.statut == 200) && !rep.donneesCarte.isEmpty())
                cartes.emplace_back(r.url.resolved(QUrl(rep.href)), rep.donneesCarte);
    }
    return std::nullopt;
}

} // namespace onde
