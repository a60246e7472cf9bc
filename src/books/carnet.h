#pragma once

#include "books/liste_diffusion.h"
#include "platform/fichier_texte.h"

#include <QString>
#include <optional>

namespace onde {

// Lines of a book gathered in memory, in the book's final encoding, with the members of
// the book's distribution list gathered as the lines are written.
class Feuillet : public EcrivainLignes {
public:
    Feuillet(Encodage encodage, bool avecListe);
    // The member lines gathered, encoded, in book order.
    QByteArrayView membres() const { return m_membres.octets(); }

protected:
    void ligneEcrite(std::initializer_list<QStringView> morceaux) override;
    void vider() {
        EcrivainLignes::vider();
        m_membres.vider();
    }

private:
    class Membres : public EcrivainLignes {
    public:
        using EcrivainLignes::ajouterOctets;
        using EcrivainLignes::EcrivainLignes;
        using EcrivainLignes::vider;
    };
    Membres m_membres;
    TextesMembre m_textesMembre;
    friend class Carnet;
};

// One address book being written. Its lines go, already in the book's final encoding, to
// a temporary file beside it. publier() puts the list at the head and the whole book in
// place at once; a book never published leaves the file as it was and no temporary file.
class Carnet : public Feuillet {
public:
    // `nomListe`: the distribution list's name, when the book is to have one.
    // Raises ErreurFichier when the temporary file cannot be created.
    Carnet(const QString& chemin, Encodage encodage, std::optional<QString> nomListe = {});

    const QString& chemin() const { return m_fichier.chemin(); }

    // Adds the lines of a leaf written elsewhere (on another thread), and its members,
    // behind what the book holds; the leaf is emptied. Raises ErreurFichier.
    void ajouter(Feuillet& feuillet);

    // The book in place, headed by its list when the list has members. A book is written
    // whole or not at all: on failure the file stays as it was and ErreurFichier is raised.
    void publier();

protected:
    void plein() override;

private:
    FichierRemplace m_fichier;
    std::optional<QString> m_nomListe;
};

} // namespace onde
