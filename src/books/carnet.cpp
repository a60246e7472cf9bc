#include "books/carnet.h"

#include "books/liste_diffusion.h"

namespace onde {

Carnet::Carnet(const QString& chemin, Encodage encodage, std::optional<QString> nomListe)
    : EcrivainLignes(encodage), m_fichier(chemin), m_nomListe(std::move(nomListe)),
      m_membres(encodage) {
    observer(m_nomListe.has_value());
}

void Carnet::ligneEcrite(std::initializer_list<QStringView> morceaux) {
    AjouterMembre(morceaux, m_membres);
}

void Carnet::plein() {
    m_fichier.ecrire(octets());
    vider();
}

void Carnet::publier() {
    m_fichier.ecrire(octets());
    vider();
    // A book without member keeps no list: nobody could be written to through it.
    QByteArray tete;
    if (m_nomListe && !m_membres.octets().isEmpty())
        tete = EcrireListeDiffusion(encodage(), *m_nomListe, m_membres.octets());
    // Books are large and many: renamed in place without waiting for the disk, as the
    // file system's own rename keeps the old or the new.
    m_fichier.valider(Durabilite::Renommee, tete);
}

} // namespace onde
