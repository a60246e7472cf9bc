#include "conversion/regroupement.h"

namespace onde {

namespace {

// What makes two contacts one parent.
QString Cle(const TParent& c) {
    return c.patronyme + QChar(0x1f) + CleIdentite(c);
}

// `texte` followed by `ajout`, " * " apart, unless `ajout` is empty or already one of
// the pieces.
void AjouterPiece(QString& texte, const QString& ajout) {
    if (ajout.isEmpty())
        return;
    if (texte.isEmpty()) {
        texte = ajout;
        return;
    }
    const QString séparateur = QStringLiteral(" * ");
    if (texte == ajout || texte.startsWith(ajout + séparateur) ||
        texte.endsWith(séparateur + ajout) || texte.contains(séparateur + ajout + séparateur))
        return;
    texte += séparateur + ajout;
}

void Completer(QString& champ, const QString& autre) {
    if (champ.isEmpty())
        champ = autre;
}

} // namespace

// The unit separator cannot be typed in a field of an extraction, so that no two different
// sets of texts give the same key.
QString CleIdentite(const TParent& c) {
    const QChar séparateur(0x1f);
    if (!c.mél.isEmpty())
        return c.mél.toCaseFolded();
    return séparateur + c.adresse + séparateur + c.code_postal + séparateur + c.commune +
           séparateur + c.pays;
}

bool Regroupement::ajouter(const TParent& contact, qsizetype& indice) {
    // a responsible left blank in the extraction names nobody: never the same parent
    const bool personne = contact.patronyme.trimmed().isEmpty();
    const QString cle = personne ? QString() : Cle(contact);
    const auto trouve = personne ? m_indices.constEnd() : m_indices.constFind(cle);
    if (trouve == m_indices.constEnd()) {
        indice = qsizetype(m_contacts.size());
        if (!personne)
            m_indices.insert(cle, indice);
        m_contacts.push_back(contact);
        return false;
    }
    indice = *trouve;
    TParent& premier = m_contacts[size_t(indice)];
    AjouterPiece(premier.enfants, contact.enfants);
    AjouterPiece(premier.classe, contact.classe);
    Completer(premier.civilité, contact.civilité);
    Completer(premier.téléphone_travail, contact.téléphone_travail);
    Completer(premier.téléphone_portable, contact.téléphone_portable);
    Completer(premier.téléphone_maison, contact.téléphone_maison);
    // the postal address goes whole or not at all: pieces of two addresses make none
    if (premier.adresse.isEmpty() && premier.code_postal.isEmpty() && premier.commune.isEmpty()) {
        premier.adresse = contact.adresse;
        premier.code_postal = contact.code_postal;
        premier.commune = contact.commune;
        premier.pays = contact.pays;
    }
    return true;
}

} // namespace onde
