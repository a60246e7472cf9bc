#pragma once

#include "platform/fichier_texte.h"

#include <QString>
#include <optional>

namespace onde {

// One address book being written. Its lines go, already in the book's final encoding, to
// a temporary file beside it, and the members of its distribution list are gathered as
// the lines are written. publier() puts the list at the head and the whole book in place
// at once; a book never published leaves the file as it was and no temporary file.
class Carnet : public EcrivainLignes {
public:
    // `nomListe`: the distribution list's name, when the book is to have one.
    // Raises ErreurFichier when the temporary file cannot be created.
    Carnet(const QString& chemin, Encodage encodage, std::optional<QString> nomListe = {});

    const QString& chemin() const { return m_fichier.chemin(); }

    // The book in place, headed by its list when the list has members. A book is written
    // whole or not at all: on failure the file stays as it was and ErreurFichier is raised.
    void publier();

protected:
    void ligneEcrite(std::initializer_list<QStringView> morceaux) override;
    void plein() override;

private:
    FichierRemplace m_fichier;
    std::optional<QString> m_nomListe;
    EcrivainLignes m_membres;
};

} // namespace onde
