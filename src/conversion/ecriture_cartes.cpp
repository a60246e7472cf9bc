#include "conversion/ecriture_cartes.h"

#include "books/vcard.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace onde {

Cartes& EcritureCartes::inventorier(qsizetype contacts) {
    return m_cartes.emplace(contacts);
}

void EcritureCartes::ecrire(const ContactEmprunte& contact, const QString& dossierSortie) {
    if (m_dossier.isEmpty()) {
        const QString dossier = JoindreChemin(dossierSortie, QStringLiteral("VCards"));
        if (QFileInfo(dossier).isDir())
            m_existantes = InventorierDossier(dossier);
        else if (!QDir().mkdir(dossier))
            throw ErreurFichier(QStringLiteral("Impossible de créer le dossier ") +
                                QDir::toNativeSeparators(dossier));
        m_dossier = dossier;
    }
    const std::optional<QString> nom = m_cartes->aEcrire(contact);
    if (!nom)
        return;
    EcrivainLignes carte(Encodage::Ansi);
    EcrireFicheVCF(carte, contact, m_fiche);
    if (!m_ecrivain)
        m_ecrivain = std::make_unique<FilDeFond<CarteAEcrire>>(
            [this](CarteAEcrire& aEcrire) { ecrireFichier(aEcrire); }, 32, 4096);
    m_ecrivain->confier(
        {JoindreChemin(m_dossier, *nom), carte.prendre(), m_existantes.contains(*nom)});
}

void EcritureCartes::ecrireFichier(const CarteAEcrire& carte) {
    if (!carte.existe) {
        EcrireFichier(carte.chemin, carte.octets);
        return;
    }
    QByteArray ancienne;
    EcrireFichier(carte.chemin, carte.octets, true, &ancienne);
    if (ancienne.isEmpty())
        return;
    if (!m_effaceur)
        m_effaceur = std::make_unique<FilDeFond<QByteArray>>(
            [](const QByteArray& chemin) { SupprimerAncien(chemin); }, 128,
            std::numeric_limits<size_t>::max());
    m_effaceur->confier(std::move(ancienne));
}

void EcritureCartes::verifierFin() const {
    if (m_cartes)
        m_cartes->verifierFin();
}

void EcritureCartes::finir() {
    if (m_ecrivain)
        m_ecrivain->finir();
}

} // namespace onde
