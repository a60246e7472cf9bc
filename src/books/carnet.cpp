#include "books/carnet.h"

#include "books/liste_diffusion.h"

#include <algorithm>

namespace onde {

Carnet::Carnet(const QString& chemin, Encodage encodage, std::optional<QString> nomListe)
    : Feuillet(encodage), m_fichier(chemin), m_nomListe(std::move(nomListe)) {}

void Carnet::plein() {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
}

void Carnet::poserListe(const std::vector<QByteArrayView>& membres) {
    if (!m_nomListe)
        return;
    if (std::all_of(membres.begin(), membres.end(), [](QByteArrayView m) { return m.isEmpty(); }))
        return;
    m_fichier.ecrire(EnteteListeDiffusion(encodage(), *m_nomListe));
    for (QByteArrayView morceau : membres)
        m_fichier.ecrire(morceau);
    m_fichier.ecrire("\r\n");
}

void Carnet::ajouter(Feuillet& feuillet) {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
    m_fichier.ecrire(feuillet.octets());
    feuillet.vider();
}

void Carnet::publier() {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
    // Books are large and many: renamed in place without waiting for the disk, as the
    // file system's own rename keeps the old or the new.
    m_fichier.valider(Durabilite::Renommee);
}

} // namespace onde
