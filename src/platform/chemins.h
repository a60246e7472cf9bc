#pragma once

#include <QString>
#include <QStringView>

namespace onde {

// Path parts. A folder part ends at the platform's separators: backslash and colon on
// Windows, slash elsewhere.

// Is `c` a character that ends a folder part?
bool EstSeparateurDossier(QChar c);

// The text up to and including the last separator; empty for a bare name.
QString PartieDossier(QStringView chemin);
// The text after the last separator; the whole text when it holds none.
QString PartieNom(QStringView chemin);
// The file-name part from its last "." on, the dot included; empty when it holds no dot.
QString PartieExtension(QStringView chemin);
// Replaces the extension part with `extension`, or appends it when there is none.
QString ChangerExtension(QStringView chemin, QStringView extension);

// A text made safe as one file name, to which an extension is then added: each of
// < > : " / \ | ? * and each character below U+0020 becomes "_", and a name that
// Windows keeps for a device (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, in any
// case, up to its first dot and trailing spaces) gets "_" after it: "nul.a" gives
// "nul_.a". The same on every system, so that books made here open on Windows.
QString NomDeFichierSur(QStringView nom);

// The one way the program joins a folder and a name: with the native separator, and
// the name alone when the folder is empty (it then resolves against the current folder).
QString JoindreChemin(const QString& dossier, const QString& nom);

} // namespace onde
