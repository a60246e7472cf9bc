#pragma once

#include "books/liste_diffusion.h"
#include "platform/fichier_texte.h"

#include <QString>
#include <optional>
#include <vector>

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

    // Heads the book with its list, before any entry: `membres` are the member lines
    // (AjouterMembreLDIF), encoded, in book order, in as many pieces as given. A book
    // without member keeps no list: nobody could be written to through it.
    // Raises ErreurFichier.
    void poserListe(const std::vector<QByteArrayView>& membres);

    // Adds the lines of a leaf written elsewhere (on another thread) behind what the book
    // holds; the leaf is emptied. Raises ErreurFichier.
    void ajouter(Feuillet& feuillet);

    // The book in place. A book is written whole or not at all: on failure the file stays
    // as it was and ErreurFichier is raised.
    void publier();

protected:
    void plein() override;

private:
    FichierRemplace m_fichier;
    std::optional<QString> m_nomListe;
};

} // namespace onde
