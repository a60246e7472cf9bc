#include "books/carnet.h"

#include "books/liste_diffusion.h"

namespace onde {

Carnet::Carnet(const QString& chemin, Encodage encodage, std::optional<QString> nomListe)
    : Feuillet(encodage), m_fichier(chemin), m_nomListe(std::move(nomListe)) {}

void Carnet::plein() {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
}

void Carnet::ajouterMembres(QByteArrayView membres) {
    if (!m_nomListe || membres.isEmpty())
        return;
    if (!m_listeOuverte)
        m_fichier.ecrire(EnteteListeDiffusion(encodage(), *m_nomListe));
    m_listeOuverte = true;
    m_fichier.ecrire(membres);
}

void Carnet::finirListe() {
    if (m_listeOuverte)
        m_fichier.ecrire("\r\n");
    m_listeOuverte = false;
}

void Carnet::ajouter(Feuillet& feuillet) {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
    m_fichier.ecrire(feuillet.octets());
    feuillet.vider();
}

void Carnet::preparer() {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
    // Books are large and many: renamed in place without waiting for the disk, as the
    // file system's own rename keeps the old or the new.
    m_fichier.preparer(Durabilite::Renommee);
}

void Carnet::publier(QString* ancien) {
    preparer();
    m_fichier.valider(Durabilite::Renommee, {}, ancien);
}

} // namespace onde
