#pragma once

#include "platform/encodage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <span>

class QFileDevice;

namespace onde {

// Lines of text in one encoding (the ANSI code page unless told otherwise), each ended by
// CR LF, gathered into a buffer. A writer with a file behind it empties the buffer into
// the file as it fills (vider()).
class EcrivainLignes {
public:
    explicit EcrivainLignes(Encodage encodage = Encodage::Ansi);
    virtual ~EcrivainLignes() = default;
    EcrivainLignes(const EcrivainLignes&) = delete;
    EcrivainLignes& operator=(const EcrivainLignes&) = delete;

    // Writes the text, then CR LF.
    void ecrireLigne(QStringView texte) { ecrireLigne({texte}); }
    // Writes the pieces one after the other, then CR LF (no temporary string).
    void ecrireLigne(std::initializer_list<QStringView> morceaux) {
        ecrireLigne(std::span<const QStringView>(morceaux.begin(), morceaux.size()));
    }
    void ecrireLigne(std::span<const QStringView> morceaux);

    Encodage encodage() const { return m_encodage; }
    // What is gathered and not yet emptied into a file.
    QByteArrayView octets() const { return QByteArrayView(m_octets.constData(), m_taille); }
    // Takes what is gathered, leaving the buffer empty.
    QByteArray prendre();
    // Appends lines already encoded, their line ends included: plain ASCII, which every
    // encoding spells alike, so that fixed lines are not encoded again for each entry.
    void ecrireOctets(QByteArrayView octets);

protected:
    // Called when the buffer has grown past TailleTampon: a file-backed writer empties it
    // with vider().
    virtual void plein() {}
    void vider() { m_taille = 0; }

    static constexpr qsizetype TailleTampon = 256 * 1024;

private:
    // Room for `octets` more bytes past what is gathered.
    char* place(qsizetype octets);

    Encodage m_encodage;
    // Gathered bytes are the first m_taille of it: the rest is room, so that a line costs
    // no reallocation.
    QByteArray m_octets;
    qsizetype m_taille = 0;
};

// How hard a replaced file is pushed to the disk before it takes the old one's place.
enum class Durabilite {
    Synchronisee, // on the disk before the rename: a crash leaves the old file or the new
    Renommee,     // the rename alone, as fast as the file system allows
};

// The one way the program replaces a file: written into a temporary file in the same
// folder, which valider() renames over the file. Until then, and whenever a failure is
// raised, the file stays as it was; a FichierRemplace destroyed before valider() leaves
// no temporary file behind.
class FichierRemplace {
public:
    // Raises ErreurFichier::Creation when the temporary file cannot be created.
    explicit FichierRemplace(const QString& chemin);
    ~FichierRemplace();
    FichierRemplace(const FichierRemplace&) = delete;
    FichierRemplace& operator=(const FichierRemplace&) = delete;

    const QString& chemin() const { return m_chemin; }

    // Raises ErreurFichier on failure; the file stays as it was.
    void ecrire(QByteArrayView octets);
    // All that valider() does but the rename: what was written, behind `tete` when given,
    // is whole in the file beside, pushed to the disk as asked, so that what may fail for
    // want of room fails here. Raises ErreurFichier; the file stays as it was.
    void preparer(Durabilite durabilite = Durabilite::Synchronisee, QByteArrayView tete = {});
    // Puts what was written in place of the file, behind `tete` when given (prepared first
    // unless preparer() did it). `ancien`, when given, takes the hidden name beside it that
    // now holds the file replaced (empty when there was none), for RetablirFichier, or for
    // the caller to remove once the new file is kept. Raises ErreurFichier; the file stays
    // as it was.
    void valider(Durabilite durabilite = Durabilite::Synchronisee, QByteArrayView tete = {},
                 QString* ancien = nullptr);
    // Gives up: the temporary file goes, the file stays as it was.
    void abandonner();

private:
    void vider();

    QString m_chemin;
    QString m_cheminTemporaire;
    QFile m_temporaire;
    // The file put in place: the temporary file, or a second one that holds the head.
    QString m_cheminAvecTete;
    QFile m_avecTete;
    QByteArray m_tampon;
    bool m_pret = false; // preparer() done
    bool m_fini = false;
};

// Undoes a valider() that kept the file it replaced at `ancien`: that file is put back at
// `chemin`; with `ancien` empty (there was no file), the file at `chemin` goes. Raises
// ErreurFichier when it cannot.
void RetablirFichier(const QString& chemin, const QString& ancien);

// Replaces the whole file with `contenu` (FichierRemplace in one piece, synchronised).
// Raises ErreurFichier on failure.
void EnregistrerFichier(const QString& chemin, QByteArrayView contenu);

// Writes `contenu` as the whole file: a new file with one open, one write and one close.
// A file already there is never emptied in place nor renamed over, which would wait for
// the disk on ext4: the new content is written beside it under a hidden name, then the
// two names are swapped and the old content goes. The name holds a whole content, old or
// new, at every moment (a file that did not exist may be cut short by a killed process).
// A plain file that holds `contenu` already is left as it is: nothing is written.
// A failed write leaves the file as it was, then raises ErreurFichier. `existe`: the file
// is known to be there (InventorierDossier), which spares a vain attempt at a new one.
// `ancien`, when given, takes the hidden name (as the system spells it) that holds the old
// content after the swap, for the caller to remove, on a thread of its own if it likes:
// on ext4 a removal costs as much as a write; or to put back. Otherwise it is removed
// here. It stays empty when nothing was replaced; where the system cannot keep the old
// content, the file is left as it was and ErreurFichier raised.
void EcrireFichier(const QString& chemin, QByteArrayView contenu, bool existe = false,
                   QByteArray* ancien = nullptr);

// Removes the old content that EcrireFichier handed over in `ancien`.
void SupprimerAncien(const QByteArray& ancien);

// Puts the old content that EcrireFichier handed over in `ancien` back at `chemin`, in
// place of the new one, by a rename: no byte is written. Raises ErreurFichier when it
// cannot.
void RemettreAncien(const QString& chemin, const QByteArray& ancien);

// The names in the folder (none when it cannot be read). The hidden files that an
// EcrireFichier killed half-way left are removed on the way, and are not named.
QSet<QString> InventorierDossier(const QString& dossier);

// Opens the file for reading as the program reads its extractions and books: others may
// read it meanwhile but not write it, and a file that another program holds open for
// writing does not open (Windows; other systems have no such share modes). False on
// failure.
bool OuvrirEnLecture(QFile& fichier, const QString& chemin);

// Every byte the program writes to a file goes through here: false when the write fails.
bool EcrireTout(QFileDevice& fichier, QByteArrayView octets);

// For tests: while it lives, the disk "fills up" after `octetsPermis` more bytes, and every
// write fails from there on, as on a full disk. Needs no root.
// It is the program's one test switch: a count of bytes for the whole process, all threads
// alike, that every write of a file takes from, through EcrireTout (FichierRemplace,
// EnregistrerFichier: the books, the lists, the sheets, the settings), the cards'
// (EcrireFichier) and the kernel's copy behind a book's head. Nothing else in src/ changes
// what it does for a test, but for the window's seam that answers its boxes and dialogs
// (Dialogues, ui/dialogues.h), which the core never sees.
class PanneEcriture {
public:
    explicit PanneEcriture(qint64 octetsPermis);
    ~PanneEcriture();
    PanneEcriture(const PanneEcriture&) = delete;
    PanneEcriture& operator=(const PanneEcriture&) = delete;
};

} // namespace onde
