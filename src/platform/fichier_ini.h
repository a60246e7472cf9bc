#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace onde {

// An INI settings file, kept line by line so that saving changes only the values
// written: comments, blank lines, other sections and unknown keys stay where they are.
//
// Reading: the file is UTF-8, with or without a byte-order mark; a file that is not
// valid UTF-8 (an older settings file) is read in the ANSI code page (the system's on
// Windows, Windows-1252 elsewhere).
// Lines end with CR LF, LF or CR. Section and key names compare without regard to
// case; the first section and the first key of a name are the ones used.
// Spaces around names and values are ignored, and one pair of double quotes around a
// value is removed.
//
// Writing: values are set in memory, then enregistrer() replaces the file at once
// through a temporary file and a rename, so a failed save leaves the previous file
// whole. An existing key keeps its line; a new key goes after the last key of its
// section (before the blank lines and comments that lead to the next section); a new
// section goes to the end of the file, after a blank line. The file keeps its line
// ends (the first one found) and its byte-order mark; a new file gets LF (CR LF on
// Windows) and no mark. The file always ends with a line end.
class FichierIni {
public:
    // Loads the file. A missing file is an empty one; so is a file that cannot be
    // read, but enregistrer() then refuses to replace it.
    explicit FichierIni(QString chemin);

    const QString& chemin() const { return m_chemin; }

    // The longest text lireTexte() returns.
    static constexpr qsizetype LongueurMaxTexte = 2047;

    bool contientCle(QStringView section, QStringView cle) const;

    // The value as written (quotes removed), cut at LongueurMaxTexte characters;
    // `defaut` when the key is missing.
    QString lireTexte(QStringView section, QStringView cle, const QString& defaut) const;
    // Decimal, or hexadecimal behind "0x" or "$", with an optional sign, within the
    // range of int; anything else gives `defaut`.
    int lireEntier(QStringView section, QStringView cle, int defaut) const;
    // Any integer but 0 is true; a value that is not an integer gives `defaut`.
    bool lireBooleen(QStringView section, QStringView cle, bool defaut) const;

    // Values are written in memory only, until enregistrer(). A line break inside a
    // value would split the line, so it is written as a space.
    void ecrireTexte(QStringView section, QStringView cle, QStringView valeur);
    void ecrireEntier(QStringView section, QStringView cle, int valeur);
    // Written "1" or "0".
    void ecrireBooleen(QStringView section, QStringView cle, bool valeur);

    // The whole file as it would be saved.
    QByteArray contenu() const;

    // Replaces the file with contenu(). Raises ErreurFichier
    // "Impossible d'écrire dans <chemin>" on failure.
    void enregistrer() const;

private:
    // Index of the header line of `section`, -1 when absent.
    qsizetype ligneSection(QStringView section) const;
    // Index of the key's line inside the section whose header is line `entete`,
    // -1 when absent.
    qsizetype ligneCle(qsizetype entete, QStringView cle) const;
    // The value as written, quotes removed; empty when the key is missing.
    std::optional<QString> valeur(QStringView section, QStringView cle) const;

    QString m_chemin;
    QStringList m_lignes;
    QString m_finDeLigne;
    bool m_bom = false;
    bool m_illisible = false;
};

// The settings file of the program whose executable is `executable`: the executable's
// path with its extension replaced by ".ini" (appended when it has none), beside it
// when `dossierInscriptible`, else under the same name in `dossierUtilisateur`.
QString CheminFichierIni(const QString& executable, bool dossierInscriptible,
                         const QString& dossierUtilisateur);

// Can a file be created in `dossier`? Tried for real: permission bits say nothing to
// root, to an immutable folder or to a read-only mount.
bool DossierInscriptible(const QString& dossier);

// Is `dossier` one of the system's program folders (Program Files, both of them, and
// Windows' own folder on Windows; /usr, /bin and /sbin elsewhere)? A program installed
// there keeps its settings in the user's folder even when it runs with rights that
// could write beside it (root; an administrator without UAC).
bool DossierSysteme(const QString& dossier);

} // namespace onde
