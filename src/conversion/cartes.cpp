#include "conversion/cartes.h"

#include "conversion/regroupement.h"
#include "platform/chemins.h"

#include <QtGlobal>

#include <utility>

namespace onde {

namespace {

QString BaseDeCarte(const ContactEmprunte& contact) {
    // a name never leaves the folder nor fails the run on a character the file system
    // refuses
    QString nom;
    nom.reserve(contact.nom.size() + 1 + contact.prénom.size());
    return NomDeFichierSur(std::move(nom.append(contact.nom).append(u' ').append(contact.prénom)));
}

} // namespace

QString NomDeCarte(const ContactEmprunte& contact) {
    return BaseDeCarte(contact) + QStringLiteral(".vcf");
}

Cartes::Cartes(qsizetype contacts) {
    m_personnes.reserve(contacts);
    m_noms.reserve(contacts);
    m_ordre.reserve(size_t(contacts));
}

void Cartes::inscrire(const ContactEmprunte& contact) {
    // one look-up: a person met for the first time gets 0, their card's place is kept plus one
    qsizetype& carte = m_personnes[ClePersonne(contact)];
    if (carte == 0) {
        const QString base = BaseDeCarte(contact);
        QString nom = base + QStringLiteral(".vcf");
        // the first name that no card has taken: taken as it is tried
        for (int numero = 2;; ++numero) {
            const qsizetype avant = m_noms.size();
            m_noms.insert(CleNomDeFichier(nom));
            if (m_noms.size() > avant)
                break;
            nom = base + QStringLiteral(" (%1).vcf").arg(numero);
        }
        m_cartes.push_back({nom, 0, nullptr});
        carte = qsizetype(m_cartes.size());
    }
    ++m_cartes[size_t(carte - 1)].restantes;
    m_ordre.push_back(qint32(carte - 1));
}

std::optional<Cartes::CarteDue> Cartes::aEcrire(const ContactEmprunte& contact) {
    Q_ASSERT_X(m_suivant < m_ordre.size(), "Cartes::aEcrire",
               "more contacts written than inscribed");
#ifndef QT_NO_DEBUG
    const auto inscrit = m_personnes.constFind(ClePersonne(contact));
    Q_ASSERT_X(inscrit != m_personnes.constEnd() && *inscrit == m_ordre[m_suivant] + 1,
               "Cartes::aEcrire", "not the contact inscribed at this place");
#endif
    // the person of each contact is known from the first pass: not worked out again
    if (m_suivant >= m_ordre.size())
        return std::nullopt;
    Carte& carte = m_cartes[size_t(m_ordre[m_suivant++])];
    // only a person met more than once is held until their last contact
    if (--carte.restantes > 0 || carte.fusion) {
        if (carte.fusion)
            Fusionner(*carte.fusion, contact);
        else
            carte.fusion = std::make_unique<TParent>(contact.copie());
        if (carte.restantes > 0)
            return std::nullopt;
    }
    return CarteDue{carte.nom, std::move(carte.fusion)};
}

void Cartes::verifierFin() const {
    Q_ASSERT_X(!m_interrompu, "Cartes::verifierFin",
               "the inventory stopped at a row the writing went through");
    Q_ASSERT_X(m_suivant == m_ordre.size(), "Cartes::verifierFin",
               "fewer contacts written than inscribed");
}

} // namespace onde
