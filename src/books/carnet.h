#pragma once

#include "books/liste_diffusion.h"
#include "platform/fichier_texte.h"

#include <QString>
#include <optional>

namespace onde {

// Lines of a book gathered in memory, in the book's final encoding.
class Feuillet : public EcrivainLignes {
public:
    explicit Feuillet(Encodage encodage) : EcrivainLignes(encodage) {}

protected:
    using EcrivainLignes::vider;
    friend class Carnet;
};

// One address book being written. Its lines go, already in the book's final encoding, to
// a temporary file beside it, which publier() puts in place at once; a book never
// published leaves the file as it was and no temporary file.
class Carnet : public Feuillet {
public:
    // `nomListe`: the distribution list's name, when the book is to have one.
    // Raises ErreurFichier when the temporary file cannot be created.
    Carnet(const QString& chemin, Encodage encodage, std::optional<QString> nomListe = {});

    const QString& chemin() const { return m_fichier.chemin(); }
    bool avecListe() const { return m_nomListe.has_value(); }

    // The list that heads the book, given before any entry: its member lines
    // (AjouterMembreLDIF), encoded, in book order, in as many pieces as come, then
    // finirListe(). A book without member keeps no list: nobody could be written to
    // through it. Raise ErreurFichier.
    void ajouterMembres(QByteArrayView membres);
    void finirListe();

    // Adds the lines of a leaf written elsewhere (on another thread) behind what the book
    // holds; the leaf is emptied. Raises ErreurFichier.
    void ajouter(Feuillet& feuillet);

    // Every byte of the book on the disk, beside the file: what may fail for want of room
    // fails here, before anything is put in place. Raises ErreurFichier.
    void preparer();
    // The book in place (prepared first unless preparer() did it). A book is written whole
    // or not at all: on failure the file stays as it was and ErreurFichier is raised.
    // `ancien`, when given, takes the hidden name of the file it replaced
    // (FichierRemplace::valider), so that it can be put back.
    void publier(QString* ancien = nullptr);

protected:
    void plein() override;

private:
    FichierRemplace m_fichier;
    std::optional<QString> m_nomListe;
    bool m_listeOuverte = false; // its head is written
};

} // namespace onde
