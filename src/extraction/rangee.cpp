#include "extraction/rangee.h"

#include "platform/erreur.h"

namespace onde {

QStringView Rangee::at(qsizetype i) const {
    if (i < 0 || i >= size())
        throw ErreurIndex(i);
    return m_champs[size_t(i)];
}

void Rangee::RemplacerDernier(QString valeur) {
    if (m_champs.empty())
        return;
    m_dernier = std::move(valeur);
    m_champs.back() = m_dernier;
}

Rangee Rangee::Depuis(QString texte, std::vector<QStringView> champs) {
    Rangee rangee;
    rangee.m_texte = std::move(texte); // the characters stay where the views point
    rangee.m_champs = std::move(champs);
    return rangee;
}

Rangee Rangee::DeValeurs(const std::vector<QString>& valeurs) {
    qsizetype total = 0;
    for (const QString& v : valeurs)
        total += v.size();
    QString texte;
    texte.reserve(total);
    std::vector<qsizetype> debuts;
    debuts.reserve(valeurs.size());
    for (const QString& v : valeurs) {
        debuts.push_back(texte.size());
        texte.append(v);
    }
    std::vector<QStringView> champs;
    champs.reserve(valeurs.size());
    const QStringView tout = texte;
    for (size_t i = 0; i < valeurs.size(); ++i)
        champs.push_back(tout.mid(debuts[i], valeurs[i].size()));
    return Depuis(std::move(texte), std::move(champs));
}

QString SansGuillemets(QStringView ligne) {
    QString resultat;
    resultat.reserve(ligne.size());
    for (QChar c : ligne)
        if (c != u'"')
            resultat.append(c);
    return resultat;
}

namespace {

// Cuts `texte` at every separator; no field at all for an empty text.
std::vector<QStringView> Couper(QStringView texte, QStringView separateur) {
    std::vector<QStringView> champs;
    if (texte.isEmpty())
        return champs;
    if (separateur.isEmpty()) {
        champs.push_back(texte);
        return champs;
    }
    qsizetype debut = 0;
    for (;;) {
        const qsizetype trouve = texte.indexOf(separateur, debut);
        if (trouve < 0) {
            champs.push_back(texte.mid(debut));
            return champs;
        }
        champs.push_back(texte.mid(debut, trouve - debut));
        debut = trouve + separateur.size();
    }
}

// An even number of double quotes: a separator between an opening and a closing quote
// belongs to the value. Quotes are dropped; field bounds are kept as offsets into the
// de-quoted text, which does not move once built.
Rangee CouperEntreGuillemets(QStringView ligne, QStringView separateur) {
    QString texte;
    texte.reserve(ligne.size());
    std::vector<qsizetype> bornes; // start of each field, then the end of the text
    bornes.push_back(0);
    bool dedans = false;
    for (qsizetype i = 0; i < ligne.size();) {
        const QChar c = ligne[i];
        if (c == u'"') {
            dedans = !dedans;
            ++i;
        } else if (!dedans && !separateur.isEmpty() && ligne.mid(i).startsWith(separateur)) {
            bornes.push_back(texte.size());
            i += separateur.size();
        } else {
            texte.append(c);
            ++i;
        }
    }
    if (texte.isEmpty() && bornes.size() == 1)
        return Rangee(); // nothing but quotes
    std::vector<QStringView> champs;
    champs.reserve(bornes.size());
    const QStringView tout = texte;
    for (size_t k = 0; k < bornes.size(); ++k) {
        const qsizetype fin = k + 1 < bornes.size() ? bornes[k + 1] : texte.size();
        champs.push_back(tout.mid(bornes[k], fin - bornes[k]));
    }
    return Rangee::Depuis(std::move(texte), std::move(champs));
}

Rangee DecouperAvecGuillemets(QStringView ligne, QStringView separateur, qsizetype guillemets) {
    if (guillemets % 2 == 0)
        return CouperEntreGuillemets(ligne, separateur);
    // an unmatched quote leaves no sure way to pair them: plain rule
    QString texte = SansGuillemets(ligne);
    std::vector<QStringView> champs = Couper(texte, separateur);
    return Rangee::Depuis(std::move(texte), std::move(champs));
}

} // namespace

Rangee DecouperLigne(QStringView ligne, QStringView separateur) {
    const qsizetype guillemets = ligne.count(u'"');
    if (guillemets > 0)
        return DecouperAvecGuillemets(ligne, separateur, guillemets);
    QString texte = ligne.toString();
    std::vector<QStringView> champs = Couper(texte, separateur);
    return Rangee::Depuis(std::move(texte), std::move(champs));
}

Rangee DecouperLigne(const Lignes& lignes, qsizetype i, QStringView separateur) {
    const QStringView ligne = lignes.at(i);
    const qsizetype guillemets = ligne.count(u'"');
    if (guillemets > 0)
        return DecouperAvecGuillemets(ligne, separateur, guillemets);
    // shares the loaded text: no character is copied
    std::vector<QStringView> champs = Couper(ligne, separateur);
    return Rangee::Depuis(lignes.texte(), std::move(champs));
}

} // namespace onde
