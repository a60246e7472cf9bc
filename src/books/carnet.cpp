#include "books/carnet.h"

#include "books/liste_diffusion.h"

namespace onde {

Feuillet::Feuillet(Encodage encodage, bool avecListe)
    : EcrivainLignes(encodage), m_membres(encodage) {
    observer(avecListe);
}

void Feuillet::ligneEcrite(std::initializer_list<QStringView> morceaux) {
    AjouterMembre(morceaux, m_membres, m_textesMembre);
}

Carnet::Carnet(const QString& chemin, Encodage encodage, std::optional<QString> nomListe)
    : Feuillet(encodage, nomListe.has_value()), m_fichier(chemin), m_nomListe(std::move(nomListe)) {
}

void Carnet::plein() {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
}

void Carnet::ajouter(Feuillet& feuillet) {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
    m_fichier.ecrire(feuillet.octets());
    m_membres.ajouterOctets(feuillet.membres());
    feuillet.vider();
}

void Carnet::publier() {
    m_fichier.ecrire(octets());
    EcrivainLignes::vider();
    // A book without member keeps no list: nobody could be written to through it.
    QByteArray tete;
    if (m_nomListe && !membres().isEmpty())
        tete = EcrireListeDiffusion(encodage(), *m_nomListe, membres());
    // Books are large and many: renamed in place without waiting for the disk, as the
    // file system's own rename keeps the old or the new.
    m_fichier.valider(Durabilite::Renommee, tete);
}

} // namespace onde
