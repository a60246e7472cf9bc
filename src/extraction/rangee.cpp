#include "extraction/rangee.h"

#include "platform/balayage.h"
#include "platform/erreur.h"

#include <algorithm>
#include <limits>

namespace onde {

QStringView Rangee::at(qsizetype i) const {
    if (i < 0 || i >= size())
        throw ErreurIndex(i);
    return (*this)[i];
}

void Rangee::RemplacerDernier(QString valeur) {
    if (m_debuts.empty())
        return;
    m_dernier = std::move(valeur);
    m_dernierRemplace = true;
}

// Builds rows; the only place that knows how a row stores its fields.
class DecoupeurRangee {
public:
    // A row over [base, base + longueur) of `texte`, fields starting at `debuts`, each
    // field ending `ecart` characters before the next one starts.
    static Rangee Construire(QString texte, qsizetype base, qsizetype longueur,
                             std::vector<qint32> debuts, qint32 ecart) {
        Rangee rangee;
        rangee.m_proprietaire = std::move(texte);
        rangee.m_ligne = reinterpret_cast<const char16_t*>(rangee.m_proprietaire.utf16()) + base;
        rangee.m_longueur = longueur;
        rangee.m_debuts = std::move(debuts);
        rangee.m_ecart = ecart;
        return rangee;
    }
    // A row viewing a line it does not own.
    static Rangee Vue(const char16_t* ligne, qsizetype longueur, std::vector<qint32> debuts,
                      qint32 ecart) {
        Rangee rangee;
        rangee.m_ligne = ligne;
        rangee.m_longueur = longueur;
        rangee.m_debuts = std::move(debuts);
        rangee.m_ecart = ecart;
        return rangee;
    }
    // `rangee` emptied for a new line, its table of starts keeping its memory: handed out
    // to be filled with the starts of a line `rangee` will view (VueRemplie).
    static std::vector<qint32>& Vider(Rangee& rangee) {
        rangee.m_proprietaire = QString();
        rangee.m_dernier = QString();
        rangee.m_dernierRemplace = false;
        rangee.m_debuts.clear();
        return rangee.m_debuts;
    }
    static void VueRemplie(Rangee& rangee, const char16_t* ligne, qsizetype longueur,
                           qint32 ecart) {
        rangee.m_ligne = ligne;
        rangee.m_longueur = longueur;
        rangee.m_ecart = ecart;
    }
};

namespace {

void VerifierLongueur(qsizetype longueur) {
    // Field starts are kept on 32 bits.
    if (longueur > std::numeric_limits<qint32>::max())
        throw Erreur(
            QStringLiteral("Ligne trop longue pour être traitée (%1 caractères)").arg(longueur));
}

// Where the fields of `ligne` start, cut at every separator; none for an empty line.
std::vector<qint32> Debuts(QStringView ligne, QStringView séparateur) {
    VerifierLongueur(ligne.size());
    std::vector<qint32> debuts;
    if (ligne.isEmpty())
        return debuts;
    if (séparateur.isEmpty()) {
        debuts.push_back(0);
        return debuts;
    }
    // counted first so that the table is allocated once, at its size
    debuts.reserve(size_t(ligne.count(séparateur)) + 1);
    debuts.push_back(0);
    qsizetype debut = 0;
    for (;;) {
        const qsizetype trouve = ligne.indexOf(séparateur, debut);
        if (trouve < 0)
            break;
        debut = trouve + séparateur.size();
        debuts.push_back(qint32(debut));
    }
    return debuts;
}

// A row owning [base, base + longueur) of `texte`.
Rangee Couper(QString texte, qsizetype base, qsizetype longueur, QStringView séparateur) {
    std::vector<qint32> debuts = Debuts(QStringView(texte).mid(base, longueur), séparateur);
    return DecoupeurRangee::Construire(std::move(texte), base, longueur, std::move(debuts),
                                       qint32(séparateur.size()));
}

// A row viewing `ligne`, which outlives it.
Rangee CouperVue(QStringView ligne, QStringView séparateur) {
    std::vector<qint32> debuts = Debuts(ligne, séparateur);
    return DecoupeurRangee::Vue(reinterpret_cast<const char16_t*>(ligne.utf16()), ligne.size(),
                                std::move(debuts), qint32(séparateur.size()));
}

// An even number of double quotes: a separator between an opening and a closing quote
// belongs to the value. Quotes are dropped; fields are cut in the de-quoted text, where
// one field ends where the next begins.
Rangee CouperEntreGuillemets(QStringView ligne, QStringView séparateur) {
    VerifierLongueur(ligne.size());
    QString texte;
    texte.reserve(ligne.size());
    std::vector<qint32> debuts;
    debuts.push_back(0);
    bool dedans = false;
    for (qsizetype i = 0; i < ligne.size();) {
        const QChar c = ligne[i];
        if (c == u'"') {
            dedans = !dedans;
            ++i;
        } else if (!dedans && !séparateur.isEmpty() && ligne.mid(i).startsWith(séparateur)) {
            debuts.push_back(qint32(texte.size()));
            i += séparateur.size();
        } else {
            texte.append(c);
            ++i;
        }
    }
    if (texte.isEmpty() && debuts.size() == 1)
        return Rangee(); // nothing but quotes
    debuts.shrink_to_fit();
    const qsizetype longueur = texte.size();
    return DecoupeurRangee::Construire(std::move(texte), 0, longueur, std::move(debuts), 0);
}

Rangee DecouperAvecGuillemets(QStringView ligne, QStringView séparateur, qsizetype guillemets) {
    if (guillemets % 2 == 0)
        return CouperEntreGuillemets(ligne, séparateur);
    // an unmatched quote leaves no sure way to pair them: plain rule
    QString texte = SansGuillemets(ligne);
    const qsizetype longueur = texte.size();
    return Couper(std::move(texte), 0, longueur, séparateur);
}

} // namespace

Rangee Rangee::DeValeurs(const std::vector<QString>& valeurs) {
    qsizetype total = 0;
    for (const QString& v : valeurs)
        total += v.size();
    VerifierLongueur(total);
    QString texte;
    texte.reserve(total);
    std::vector<qint32> debuts;
    debuts.reserve(valeurs.size());
    for (const QString& v : valeurs) {
        debuts.push_back(qint32(texte.size()));
        texte.append(v);
    }
    return DecoupeurRangee::Construire(std::move(texte), 0, total, std::move(debuts), 0);
}

QString SansGuillemets(QStringView ligne) {
    QString resultat;
    resultat.reserve(ligne.size());
    for (QChar c : ligne)
        if (c != u'"')
            resultat.append(c);
    return resultat;
}

std::optional<QStringView> ChampSimple(QStringView ligne, QStringView séparateur, qsizetype i) {
    if (séparateur.size() != 1 || ligne.contains(u'"'))
        return std::nullopt;
    // fields are short: a plain loop, not a library call for each
    const char16_t s = séparateur.front().unicode();
    const char16_t* const d = ligne.utf16();
    const char16_t* const fin = d + ligne.size();
    const char16_t* debut = d;
    for (qsizetype k = 0; k < i; ++k) {
        const char16_t* trouve = std::find(debut, fin, s);
        if (trouve == fin)
            throw ErreurIndex(i);
        debut = trouve + 1;
    }
    return QStringView(debut, std::find(debut, fin, s));
}

Rangee DecouperLigne(QStringView ligne, QStringView séparateur) {
    const qsizetype guillemets = ligne.count(u'"');
    if (guillemets > 0)
        return DecouperAvecGuillemets(ligne, séparateur, guillemets);
    QString texte = ligne.toString();
    const qsizetype longueur = texte.size();
    return Couper(std::move(texte), 0, longueur, séparateur);
}

Rangee DecouperLigne(const Lignes& lignes, qsizetype i, QStringView séparateur) {
    Rangee rangee;
    DecouperLigne(lignes, i, séparateur, rangee);
    return rangee;
}

void DecouperLigne(const Lignes& lignes, qsizetype i, QStringView séparateur, Rangee& rangee) {
    const QStringView ligne = lignes.at(i);
    if (séparateur.size() == 1) {
        // The usual case, in one pass: the separators found, and any double quote sends
        // the line the long way.
        VerifierLongueur(ligne.size());
        const char16_t s = séparateur.front().unicode();
        const char16_t* d = ligne.utf16();
        const qsizetype n = ligne.size();
        std::vector<qint32>& debuts = DecoupeurRangee::Vider(rangee);
        debuts.push_back(0);
        bool guillemet = false;
        qsizetype k = 0;
        for (; k + balayage::UnitesParBloc <= n; k += balayage::UnitesParBloc) {
            guillemet |= balayage::PositionsUtf16(d + k, u'"') != 0;
            quint32 masque = balayage::PositionsUtf16(d + k, s) & balayage::UnBitParUnite;
            for (; masque != 0; masque &= masque - 1)
                debuts.push_back(qint32(k + balayage::PremiereUnite(masque) + 1));
        }
        for (; k < n; ++k) {
            const char16_t c = d[k];
            if (c == s)
                debuts.push_back(qint32(k + 1));
            else if (c == u'"')
                guillemet = true;
        }
        if (!guillemet) {
            if (n == 0)
                debuts.clear();
            DecoupeurRangee::VueRemplie(rangee, d, n, 1);
            return;
        }
    }
    const qsizetype guillemets = ligne.count(u'"');
    if (guillemets > 0)
        rangee = DecouperAvecGuillemets(ligne, séparateur, guillemets);
    else
        // views the loaded text: no character is copied
        rangee = CouperVue(ligne, séparateur);
}

} // namespace onde
