#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace onde {

// The online book's password in the system's keyring (Secret Service, KWallet, macOS
// Keychain, Windows credentials), under the service "Convertisseur ONDE", for a server
// and a user: the key is "user@scheme://host:port", whatever book address of that server
// is typed. Each call waits for the keyring, which may ask the user to unlock it. A
// password is never written anywhere else: there is no plain-file fallback.

// The key of `utilisateur` on the server of `adresse`.
QString CleTrousseau(const QUrl& adresse, const QString& utilisateur);

// Nothing when the keyring holds none for them, or cannot be reached (ErreurTrousseau()
// then says why).
std::optional<QString> LireMotDePasse(const QUrl& adresse, const QString& utilisateur);
// False when the keyring refused or cannot be reached (ErreurTrousseau() says why).
bool MemoriserMotDePasse(const QUrl& adresse, const QString& utilisateur,
                         const QString& motDePasse);
// Forgetting a password the keyring does not hold is no error.
void OublierMotDePasse(const QUrl& adresse, const QString& utilisateur);

// Why the last call of this thread failed, in French (« Le trousseau du système est
// indisponible : … »); empty when it did not.
QString ErreurTrousseau();

} // namespace onde
