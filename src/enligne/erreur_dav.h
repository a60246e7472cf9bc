#pragma once

#include <QString>
#include <QUrl>

namespace onde {

// What stopped a step of the online book, as every step tells it: its kind, the HTTP
// status when a server answered, the address concerned, and the text the user reads, in
// French. The front ends word it, or show `texte` as it is.
struct ErreurDav {
    enum class Genre {
        Adresse,          // the address typed is refused, before any connection
        MotDePasse,       // no password to send: nothing was sent
        Trousseau,        // the system's keyring failed: nothing was sent
        Extraction,       // the extraction cannot be read: nothing to send
        Reseau,           // no answer: server unreachable, connection cut
        Certificat,       // the server's certificate is not recognised
        Authentification, // 401
        Acces,            // 403
        Introuvable,      // 404
        PasUnCarnet,      // neither an address book nor a server that has one
        PlusieursCarnets, // the account has several books and none was named
        CreationRefusee,  // the server would not make the book
        Quota,            // 507: no room left on the account
        Attente,          // 429 or 503 again and again: the server asks to wait
        Serveur,          // any other answer
        Arret,            // the user asked to stop
    };
    Genre genre = Genre::Serveur;
    int statut = 0;
    QUrl adresse;
    QString texte;
    QString details; // what lies under it (the extraction's cause); empty when nothing
};

} // namespace onde
