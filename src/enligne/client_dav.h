#pragma once

#include "enligne/carnets.h"
#include "enligne/erreur_dav.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace onde {

// The HTTP side of the online book, with QtNetwork: only the online book's own units and
// its tests include this header.

struct RequeteDav {
    QByteArray methode;
    QUrl url;
    QByteArray corps;
    QList<std::pair<QByteArray, QByteArray>> entetes; // Content-Type included
    int profondeur = -1;                              // Depth header; -1: none
};

struct ReponseHttp {
    enum class Sort {
        Repondue,
        NonEnvoyee,  // never reached the server: stopped first, or no connection made
        SansReponse, // left, and no answer came: it may or may not have arrived
    };
    Sort sort = Sort::Repondue;
    int statut = 0; // 0: no HTTP answer came (see erreur)
    QString raison; // the status line's words
    QByteArray corps;
    QByteArray etag;
    QByteArray dav; // the DAV header: the classes of the server
    QUrl url;       // where it was answered, once redirections on the same server followed
    QUrl ailleurs;  // a redirection to another server, not followed
    // Why no HTTP answer came; nothing when one came.
    std::optional<ErreurDav> erreur;
};

// Whether `adresse` is this computer: 127.0.0.0/8, ::1 or "localhost", the only places a
// plain http:// address may go.
bool VersCetOrdinateur(const QUrl& adresse);
// One server: the same scheme, host and port. A redirection goes nowhere else, so that
// the password never does.
bool MemeServeur(const QUrl& a, const QUrl& b);

// Talks to a CardDAV server: Basic authentication from the user and password, the
// system's certificate checks, requests side by side over kept connections (HTTP/2 when
// the server offers it). Works on the thread that made it, with an event loop of its own
// for each call: a QCoreApplication must exist.
class ClientDav {
public:
    ClientDav(const QString& utilisateur, const QString& motDePasse);
    ~ClientDav();
    ClientDav(const ClientDav&) = delete;
    ClientDav& operator=(const ClientDav&) = delete;

    // What a call is told as it goes.
    struct Suivi {
        // Asked between requests: once true, the rest is not sent (NonEnvoyee).
        std::function<bool()> arret;
        // Each answer as it comes, by its place.
        std::function<void(size_t, const ReponseHttp&)> fait;
        // The server asked to wait (429, 503): `secondes` before the next request.
        std::function<void(int secondes)> attente;
    };

    // The requests, a few at a time, answers in their order. Redirections on the same
    // server are followed; a 429 or a 503 is sent again after the wait the server asks for
    // (Retry-After, else a growing one), a few times.
    std::vector<ReponseHttp> executer(const std::vector<RequeteDav>& requetes,
                                      const Suivi& suivi = {});
    ReponseHttp executer(const RequeteDav& requete);

    // From now on, `abandon` is asked every tenth of a second during every call: once it
    // answers true, the requests in flight are cut and the others are not sent. For
    // reading, where nothing is left half done; a send stops between requests (`arret`),
    // its requests in flight answered.
    void AbandonnerSi(std::function<bool()> abandon) { m_abandon = std::move(abandon); }

    // For the tests alone: an authority the process trusts besides the system's, for the
    // clients made afterwards (a client keeps its connections' settings), so that a
    // server with a certificate of their own can be reached. Nothing else reaches it: no
    // option, no environment variable.
    static void FaireConfianceA(const QList<QSslCertificate>& autorites);

private:
    std::unique_ptr<QNetworkAccessManager> m_reseau;
    QSslConfiguration m_tls; // the system's checks, and the authorities a test added
    QByteArray m_autorisation;
    std::function<bool()> m_abandon;
    // QtNetwork's threads already there when this client came: other clients'
    QStringList m_filsDAutres;
};

// What an answer that is not what was asked means, at `adresse`: not found, wrong
// password, server unreachable, certificate refused…
ErreurDav ErreurDe(const ReponseHttp& reponse, const QUrl& adresse);
// The reason a server gave with a refusal, as a user can read it: the message of a DAV
// error, else the first line of a plain text, else the status line's words.
QString RaisonDuServeur(const ReponseHttp& reponse);

// The address books at `adresse`, the book itself or the server's address: through
// /.well-known/carddav, the user's principal and their books' home.
CarnetsTrouves DecouvrirCarnets(ClientDav& client, const QUrl& adresse);

// Makes a book named `nom` at `carnet` (extended MKCOL).
std::optional<ErreurDav> CreerCarnet(ClientDav& client, const QUrl& carnet, const QString& nom);

// A card resource of the book as the server lists it.
struct RessourceCarnet {
    QUrl url;
    QString nom; // the resource's name, the last piece of its path, decoded
    QString etag;
};
// The book's resources (PROPFIND depth 1, getetag).
std::optional<ErreurDav> ListerCarnet(ClientDav& client, const QUrl& carnet,
                                      std::vector<RessourceCarnet>& ressources);

// The text of the cards at `urls` (addressbook-multiget), by their address.
std::optional<ErreurDav> LireCartes(ClientDav& client, const QUrl& carnet, const QList<QUrl>& urls,
                                    std::vector<std::pair<QUrl, QByteArray>>& cartes);

} // namespace onde
