#pragma once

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

struct RequeteDav {
    QByteArray methode;
    QUrl url;
    QByteArray corps;
    QList<std::pair<QByteArray, QByteArray>> entetes; // Content-Type included
    int profondeur = -1;                              // Depth header; -1: none
};

struct ReponseHttp {
    int statut = 0; // 0: no HTTP answer came (see erreur)
    QByteArray corps;
    QByteArray etag;
    QByteArray dav;      // the DAV header: the classes of the server
    QByteArray location; // where a redirection points
    // Why no HTTP answer came, in French; empty when one came.
    QString erreur;
    bool envoyee = true; // false: not sent, the user asked to stop first
};

// Whether `adresse` is this computer: 127.0.0.0/8, ::1 or "localhost", the only places a
// plain http:// address may go.
bool VersCetOrdinateur(const QUrl& adresse);

// What is wrong with the address of an online book, as the user typed it (`saisie`): not
// an http(s) address, or plain http:// to another computer. In French.
std::optional<QString> VerifierAdresseCarnet(const QUrl& adresse, const QString& saisie);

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

    // The requests, a few at a time, answers in their order. `arret`, asked between
    // requests, stops sending the rest (their answers are then `envoyee` false); `fait`
    // is told each answer's place as it comes.
    std::vector<ReponseHttp> executer(const std::vector<RequeteDav>& requetes,
                                      const std::function<bool()>& arret = {},
                                      const std::function<void(size_t)>& fait = {});
    ReponseHttp executer(const RequeteDav& requete);

    // From now on, `abandon` is asked every few tenths of a second during every call: once
    // it answers true, the requests in flight are cut and the others are not sent (their
    // answers are `envoyee` false). For reading, where nothing is left half done; a send
    // stops between requests (`arret`), its requests in flight answered.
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

// The message for an answer that is not what was asked, at `adresse`: not found, wrong
// password, server unreachable, certificate refused… In French.
QString MessageEchec(const ReponseHttp& reponse, const QUrl& adresse);

// The address book found at `adresse`.
struct CarnetTrouve {
    QUrl url; // ends with "/"
    QString nom;
    QStringList versionsVCard;
};
// A book's name as the user reads it: its display name, else the last piece of its
// address.
QString NomDuCarnet(const CarnetTrouve& carnet);

struct Decouverte {
    std::optional<CarnetTrouve> carnet;
    // No book on the account: `domicile` is where one may be made (CreerCarnet).
    QUrl domicile;
    QString erreur; // in French; empty when a book (or the place for one) was found
};

// The books found at an address.
struct CarnetsTrouves {
    // The book at the address itself, or every book of the account it leads to.
    std::vector<CarnetTrouve> carnets;
    // Where the account's books live, where one may be made (CreerCarnet); empty when the
    // address was a book's own.
    QUrl domicile;
    QString erreur; // in French; empty when the address was understood
};

// The address books at `adresse`, the book itself or the server's address: through
// /.well-known/carddav, the user's principal and their books' home.
CarnetsTrouves DecouvrirCarnets(ClientDav& client, const QUrl& adresse);

// The one address book at `adresse`, as DecouvrirCarnets finds it: several books are an
// error that lists them.
Decouverte TrouverCarnet(ClientDav& client, const QUrl& adresse);

// The name of the book the program makes on an account that has none.
QString NomCarnetDuProgramme();

// Makes a book named `nom` under `domicile` (extended MKCOL); an error message, or empty.
QString CreerCarnet(ClientDav& client, const QUrl& carnet, const QString& nom);

// A card resource of the book as the server lists it.
struct RessourceCarnet {
    QUrl url;
    QString nom; // the resource's name, the last piece of its path, decoded
    QString etag;
};
// The book's resources (PROPFIND depth 1, getetag); an error message when it fails.
std::optional<QString> ListerCarnet(ClientDav& client, const QUrl& carnet,
                                    std::vector<RessourceCarnet>& ressources);

// The text of the cards at `urls` (addressbook-multiget), by their address; an error
// message when it fails.
std::optional<QString> LireCartes(ClientDav& client, const QUrl& carnet, const QList<QUrl>& urls,
                                  std::vector<std::pair<QUrl, QByteArray>>& cartes);

} // namespace onde
