#pragma once

#include "platform/encodage.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringView>
#include <initializer_list>

namespace onde {

// A book or card text file: created, or emptied if it exists, then written line by
// line, each line converted to its encoding (the ANSI code page unless told otherwise)
// and ended by CR LF. Writes are buffered; every write to the disk is checked and a
// failure raises ErreurFichier. Everything written is on the disk once fermer()
// returns. The destructor closes the file without raising.
class FichierTexte {
public:
    FichierTexte() = default;
    // Raises ErreurFichier when the file cannot be created.
    explicit FichierTexte(const QString& chemin, Encodage encodage = Encodage::Ansi);
    ~FichierTexte();
    FichierTexte(const FichierTexte&) = delete;
    FichierTexte& operator=(const FichierTexte&) = delete;

    void ouvrir(const QString& chemin, Encodage encodage = Encodage::Ansi);

    // Writes the text and CR LF.
    void ecrireLigne(QStringView texte);
    // Writes the pieces one after the other, then CR LF (no temporary string).
    void ecrireLigne(std::initializer_list<QStringView> morceaux);

    // Flushes and closes. Raises ErreurFichier when a pending write fails or when the
    // file was never opened.
    void fermer();

    bool estOuvert() const { return m_fichier.isOpen(); }
    const QString& chemin() const { return m_chemin; }

private:
    void vider();

    QFile m_fichier;
    QString m_chemin;
    Encodage m_encodage = Encodage::Ansi;
    QByteArray m_tampon;
    bool m_aEteOuvert = false;
};

// Encodes lines, each followed by CR LF, in the given encoding, with or without the
// UTF-8 byte-order mark (only UTF-8 has one to write).
class TexteEncode {
public:
    explicit TexteEncode(Encodage encodage, bool bom = false);
    void ajouterLigne(QStringView ligne);
    const QByteArray& octets() const { return m_octets; }
    QByteArray& octets() { return m_octets; }

private:
    Encodage m_encodage;
    QByteArray m_octets;
};

// The one way the program replaces a file: written piece by piece into a temporary file
// in the same folder, which valider() renames over the file. Until then, and whenever a
// failure is raised, the file stays as it was.
class FichierRemplace {
public:
    // Raises ErreurFichier when the temporary file cannot be created.
    explicit FichierRemplace(const QString& chemin);
    // Raise ErreurFichier on failure.
    void ecrire(QByteArrayView octets);
    void valider();

private:
    void vider();

    QSaveFile m_fichier;
    QString m_chemin;
    QByteArray m_tampon;
};

// Replaces the whole file with `contenu` (FichierRemplace in one piece).
// Raises ErreurFichier on failure.
void EnregistrerFichier(const QString& chemin, QByteArrayView contenu);

// Every byte the program writes to a file goes through here: false when the write fails.
bool EcrireTout(QFileDevice& fichier, QByteArrayView octets);

// For tests: while it lives, the disk "fills up" after `octetsPermis` more bytes, and every
// write through EcrireTout fails from there on, as on a full disk. Needs no root.
class PanneEcriture {
public:
    explicit PanneEcriture(qint64 octetsPermis);
    ~PanneEcriture();
    PanneEcriture(const PanneEcriture&) = delete;
    PanneEcriture& operator=(const PanneEcriture&) = delete;
};

} // namespace onde
