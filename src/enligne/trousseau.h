#pragma once

#include <QString>
#include <optional>

namespace onde {

// The online book's password in the system's keyring (Secret Service, KWallet, macOS
// Keychain, Windows credentials), under the service "Convertisseur ONDE" and the key
// "user@address". Each call waits for the keyring, which may ask the user to unlock it. A
// password is never written anywhere else: there is no plain-file fallback.

// Nothing when the keyring holds none for them, or cannot be reached (ErreurTrousseau()
// then says why).
std::optional<QString> LireMotDePasse(const QString& url, const QString& utilisateur);
// False when the keyring refused or cannot be reached (ErreurTrousseau() says why).
bool MemoriserMotDePasse(const QString& url, const QString& utilisateur, const QString& motDePasse);
// Forgetting a password the keyring does not hold is no error.
void OublierMotDePasse(const QString& url, const QString& utilisateur);

// Why the last call of this thread failed, in French; empty when it did not.
QString ErreurTrousseau();

} // namespace onde
