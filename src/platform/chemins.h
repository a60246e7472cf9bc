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
// The same, made in `nom`'s own characters.
QString NomDeFichierSur(QString nom);

// The one way the program joins a folder and a name: with the native separator, and
// the name alone when the folder is empty (it then resolves against the current folder).
QString JoindreChemin(const QString& dossier, const QString& nom);

// `chemin` made absolute against `dossier` when it is relative, in the platform's own form.
// A run takes only such paths: nothing it writes depends on the process's current folder.
QString CheminAbsolu(const QString& chemin, const QString& dossier);

// The path as the file system knows it: absolute, "..", "." and links resolved (as far as
// the file exists), in the platform's own form.
QString CheminResolu(const QString& chemin);

// Do two paths name one file? Resolved first, then compared by the platform's rule for
// file names: without regard to case on Windows, exactly elsewhere.
bool MemeFichier(const QString& a, const QString& b);

// A file name as the platform compares file names: folded on Windows, as it is elsewhere.
QString CleNomDeFichier(const QString& nom);

// The class books' naming rule, not a "same file?" question (MemeFichier answers that):
// does the name `unCarnet` take the extraction `source`'s? True when the name has no
// folder part and equals the source's file-name part exactly, or when both texts are
// equal once upper-cased by the user's locale.
bool FichiersIdentiques(const QString& unCarnet, const QString& source);

} // namespace onde
