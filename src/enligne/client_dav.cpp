#include "enligne/client_dav.h"

#include "enligne/reponses_dav.h"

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

#include <algorithm>

namespace onde {

namespace {

// Requests in flight at once: enough to hide the round trips, few enough for a small
// server (HTTP/1.1 gives six connections to a host).
constexpr size_t EnVol = 6;
// A request that gets nothing for so long is given up: the server is unreachable.
constexpr int DelaiMs = 60 * 1000;
// Redirections followed while looking for the book (/.well-known/carddav…).
constexpr int RedirectionsMax = 5;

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

QString Hote(const QUrl& adresse) {
    return adresse.port() < 0 ? adresse.host()
                              : QStringLiteral("%1:%2").arg(adresse.host()).arg(adresse.port());
}

QString Affiche(const QUrl& adresse) {
    return adresse.toDisplayString(QUrl::RemoveUserInfo);
}

QString MessageReseau(QNetworkReply::NetworkError erreur, const QUrl& adresse, bool certificat) {
    if (certificat || erreur == QNetworkReply::SslHandshakeFailedError)
        return QStringLiteral("Le certificat du serveur %1 n'est pas reconnu par cet ordinateur : "
                              "connexion refusée, rien n'a été envoyé.")
            .arg(Hote(adresse));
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
    return QStringLiteral("Serveur injoignable : %1 (%2).").arg(Hote(adresse), raison);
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

// A PROPFIND at `adresse`, redirections followed on the same server; `adresse` becomes
// where it was answered.
ReponseHttp Propfind(ClientDav& client, QUrl& adresse, int profondeur, const QByteArray& corps) {
    for (int i = 0;; ++i) {
        ReponseHttp reponse =
            client.executer({"PROPFIND", adresse, corps, {{"Content-Type", TypeXml}}, profondeur});
        const bool redirigee = reponse.statut >= 300 && reponse.statut < 400 &&
                               reponse.statut != 304 && !reponse.location.isEmpty();
        if (!redirigee || i == RedirectionsMax)
            return reponse;
        const QUrl suivante = adresse.resolved(QUrl::fromEncoded(reponse.location));
        // the password goes to no other server, and never back to plain http
        if (suivante.host() != adresse.host() ||
            (adresse.scheme() == QLatin1String("https") && suivante.scheme() != adresse.scheme()))
            return reponse;
        adresse = suivante;
    }
}

const ReponseDav* ReponseDe(const Multistatus& m, const QUrl& adresse) {
    for (const ReponseDav& r : m.reponses)
        if (MemeCollection(adresse.resolved(QUrl(r.href)), adresse))
            return &r;
    return m.reponses.size() == 1 ? &m.reponses.front() : nullptr;
}

QString MessagePasCardDav(const QUrl& adresse) {
    return QStringLiteral("« %1 » n'est pas un carnet d'adresses CardDAV, ni un serveur qui en "
                          "propose.")
        .arg(Affiche(adresse));
}

} // namespace

bool VersCetOrdinateur(const QUrl& adresse) {
    const QString hote = adresse.host();
    if (hote.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(hote);
    return !ip.isNull() && ip.isLoopback();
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
                                             const std::function<bool()>& arret,
                                             const std::function<void(size_t)>& fait) {
    std::vector<ReponseHttp> reponses(requetes.size());
    QEventLoop boucle;
    size_t suivante = 0;
    size_t enCours = 0;
    bool arretee = false;
    QSet<QNetworkReply*> enVol;
    std::function<void()> lancer = [&] {
        while (enCours < EnVol && suivante < requetes.size()) {
            arretee = arretee || (arret && arret()) || (m_abandon && m_abandon());
            if (arretee) {
                for (; suivante < requetes.size(); ++suivante)
                    reponses[suivante].envoyee = false;
                break;
            }
            const size_t i = suivante++;
            const RequeteDav& requete = requetes[i];
            QNetworkRequest q(requete.url);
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
                    ReponseHttp& r = reponses[i];
                    r.statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    r.corps = reponse->readAll();
                    r.etag = reponse->rawHeader("ETag");
                    r.dav = reponse->rawHeader("DAV");
                    r.location = reponse->rawHeader("Location");
                    if (r.statut == 0)
                        r.erreur = MessageReseau(reponse->error(), requetes[i].url, *certificat);
                    if (reponse->error() == QNetworkReply::OperationCanceledError && arretee)
                        r.envoyee = false;
                    enVol.remove(reponse);
                    reponse->deleteLater();
                    --enCours;
                    if (fait)
                        fait(i);
                    lancer();
                    if (enCours == 0)
                        boucle.quit();
                });
        }
    };
    QTimer veille;
    if (m_abandon) {
        QObject::connect(&veille, &QTimer::timeout, &boucle, [&] {
            if (!m_abandon())
                return;
            arretee = true;
            // each cut answer comes back through its own `finished`
            const QSet<QNetworkReply*> coupees = enVol;
            for (QNetworkReply* reponse : coupees)
                reponse->abort();
        });
        veille.start(100);
    }
    lancer();
    if (enCours > 0)
        boucle.exec();
    return reponses;
}

QString MessageEchec(const ReponseHttp& reponse, const QUrl& adresse) {
    switch (reponse.statut) {
    case 0:
        return reponse.erreur;
    case 401:
        return QStringLiteral("Le serveur %1 refuse l'identifiant ou le mot de passe (erreur 401).")
            .arg(Hote(adresse));
    case 403:
        return QStringLiteral("Le serveur refuse l'accès à « %1 » (erreur 403).")
            .arg(Affiche(adresse));
    case 404:
        return QStringLiteral("Introuvable sur le serveur : « %1 » (erreur 404).")
            .arg(Affiche(adresse));
    default:
        return QStringLiteral("Le serveur a répondu par l'erreur %1 pour « %2 ».")
            .arg(reponse.statut)
            .arg(Affiche(adresse));
    }
}

std::optional<QString> VerifierAdresseCarnet(const QUrl& adresse, const QString& saisie) {
    const QString schema = adresse.scheme().toLower();
    if (!adresse.isValid() || adresse.host().isEmpty() ||
        (schema != QLatin1String("https") && schema != QLatin1String("http")))
        return QStringLiteral("Adresse du carnet en ligne invalide : « %1 » (https://… attendu).")
            .arg(saisie);
    // the password and the families' data never cross a network in clear
    if (schema == QLatin1String("http") && !VersCetOrdinateur(adresse))
        return QStringLiteral("Adresse refusée : http:// n'est permis que vers cet ordinateur ; "
                              "utilisez https://.");
    return std::nullopt;
}

Decouverte TrouverCarnet(ClientDav& client, const QUrl& adresse) {
    const CarnetsTrouves trouves = DecouvrirCarnets(client, adresse);
    Decouverte d;
    d.erreur = trouves.erreur;
    d.domicile = trouves.domicile;
    const std::vector<CarnetTrouve>& carnets = trouves.carnets;
    if (!d.erreur.isEmpty() || carnets.empty())
        return d;
    if (carnets.size() == 1) {
        d.carnet = carnets.front();
        d.domicile.clear();
        return d;
    }
    d.erreur = QStringLiteral("Ce compte a %1 carnets d'adresses : relancez avec l'adresse de "
                              "celui à tenir à jour.")
                   .arg(carnets.size());
    for (const CarnetTrouve& carnet : carnets)
        d.erreur += QStringLiteral("\n  %1 : %2").arg(NomDuCarnet(carnet), Affiche(carnet.url));
    return d;
}

QString NomDuCarnet(const CarnetTrouve& carnet) {
    return carnet.nom.isEmpty() ? NomDeRessourceDe(carnet.url) : carnet.nom;
}

CarnetsTrouves DecouvrirCarnets(ClientDav& client, const QUrl& adresse) {
    CarnetsTrouves d;
    QUrl ici = adresse;
    const ReponseHttp premiere = Propfind(client, ici, 0, CorpsDecouverte);
    if (premiere.statut == 0 || premiere.statut == 401 || premiere.statut == 403) {
        d.erreur = MessageEchec(premiere, ici);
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
        d.erreur = QStringLiteral("« %1 » est un agenda (CalDAV), pas un carnet d'adresses.")
                       .arg(Affiche(adresse));
        return d;
    }
    QString principal = propre ? propre->principal : QString();
    QStringList domiciles = propre ? propre->domicilesCarnets : QStringList();
    QUrl base = ici;
    const QString chemin = adresse.path();
    if (principal.isEmpty() && domiciles.isEmpty() && (chemin.isEmpty() || chemin == u"/")) {
        // the server's address: the well-known place says where its books are
        QUrl connue = adresse.resolved(QUrl(QStringLiteral("/.well-known/carddav")));
        const ReponseHttp r = Propfind(client, connue, 0, CorpsDecouverte);
        if (r.statut == 0 || r.statut == 401 || r.statut == 403) {
            d.erreur = MessageEchec(r, connue);
            return d;
        }
        const Multistatus mc = r.statut == 207 ? LireMultistatus(r.corps) : Multistatus();
        if (const ReponseDav* p = mc.lu ? ReponseDe(mc, connue) : nullptr) {
            principal = p->principal;
            domiciles = p->domicilesCarnets;
            base = connue;
        }
    }
    if (principal.isEmpty() && domiciles.isEmpty()) {
        d.erreur =
            premiere.statut == 404 ? MessageEchec(premiere, ici) : MessagePasCardDav(adresse);
        return d;
    }
    if (domiciles.isEmpty()) {
        QUrl adressePrincipal = base.resolved(QUrl(principal));
        const ReponseHttp r = Propfind(client, adressePrincipal, 0, CorpsDecouverte);
        if (r.statut != 207) {
            d.erreur = r.statut == 0 || r.statut == 401 || r.statut == 403 || r.statut == 404
                           ? MessageEchec(r, adressePrincipal)
                           : MessagePasCardDav(adresse);
            return d;
        }
        const Multistatus mp = LireMultistatus(r.corps);
        if (const ReponseDav* p = mp.lu ? ReponseDe(mp, adressePrincipal) : nullptr)
            domiciles = p->domicilesCarnets;
        base = adressePrincipal;
    }
    if (domiciles.isEmpty()) {
        d.erreur = MessagePasCardDav(adresse);
        return d;
    }
    QUrl domicile = EnCollection(base.resolved(QUrl(domiciles.first())));
    const ReponseHttp r = Propfind(client, domicile, 1, CorpsDecouverte);
    const Multistatus md = r.statut == 207 ? LireMultistatus(r.corps) : Multistatus();
    if (!md.lu) {
        d.erreur = r.statut == 207 ? MessagePasCardDav(adresse) : MessageEchec(r, domicile);
        return d;
    }
    d.domicile = domicile;
    for (const ReponseDav& rep : md.reponses)
        if (rep.carnet)
            d.carnets.push_back(CarnetTrouve{EnCollection(domicile.resolved(QUrl(rep.href))),
                                             rep.nomAffiche, rep.versionsVCard});
    return d;
}

QString NomCarnetDuProgramme() {
    return QStringLiteral("Parents d'élèves (Convertisseur ONDE)");
}

QString CreerCarnet(ClientDav& client, const QUrl& carnet, const QString& nom) {
    const QByteArray corps =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
        "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype><d:displayname>" +
        EchapperXml(nom) + "</d:displayname></d:prop></d:set></d:mkcol>";
    const ReponseHttp r =
        client.executer({"MKCOL", EnCollection(carnet), corps, {{"Content-Type", TypeXml}}});
    if (r.statut == 201)
        return QString();
    return QStringLiteral("Impossible de créer le carnet d'adresses « %1 » : %2")
        .arg(nom, MessageEchec(r, carnet));
}

std::optional<QString> ListerCarnet(ClientDav& client, const QUrl& carnet,
                                    std::vector<RessourceCarnet>& ressources) {
    QUrl ici = carnet;
    const ReponseHttp r = Propfind(client, ici, 1, CorpsListe);
    if (r.statut != 207)
        return MessageEchec(r, carnet);
    const Multistatus m = LireMultistatus(r.corps);
    if (!m.lu)
        return MessagePasCardDav(carnet);
    for (const ReponseDav& rep : m.reponses) {
        const QUrl url = ici.resolved(QUrl(rep.href));
        if (rep.collection || MemeCollection(url, ici) || (rep.statut != 0 && rep.statut != 200))
            continue;
        ressources.push_back({url, NomDeRessourceDe(url), rep.etag});
    }
    return std::nullopt;
}

std::optional<QString> LireCartes(ClientDav& client, const QUrl& carnet, const QList<QUrl>& urls,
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
            return MessageEchec(r, carnet);
        const Multistatus m = LireMultistatus(r.corps);
        if (!m.lu)
            return MessagePasCardDav(carnet);
        for (const ReponseDav& rep : m.reponses)
            if ((rep.statut == 0 || rep.statut == 200) && !rep.donneesCarte.isEmpty())
                cartes.emplace_back(carnet.resolved(QUrl(rep.href)), rep.donneesCarte);
    }
    return std::nullopt;
}

} // namespace onde
