#include "platform/lignes.h"

#include "platform/balayage.h"
#include "platform/encodage.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>
#include <utility>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace onde {

namespace {

enum class Marque { Aucune, Utf8, Utf16Le, Utf16Be };

Marque MarqueDe(QByteArrayView octets, qsizetype& longueur) {
    const auto* o = reinterpret_cast<const unsigned char*>(octets.data());
    if (octets.size() >= 3 && o[0] == 0xEF && o[1] == 0xBB && o[2] == 0xBF) {
        longueur = 3;
        return Marque::Utf8;
    }
    if (octets.size() >= 2 && o[0] == 0xFF && o[1] == 0xFE) {
        longueur = 2;
        return Marque::Utf16Le;
    }
    if (octets.size() >= 2 && o[0] == 0xFE && o[1] == 0xFF) {
        longueur = 2;
        return Marque::Utf16Be;
    }
    longueur = 0;
    return Marque::Aucune;
}

// A mark already taken off, a further one is a character of the text.
QString DecoderUnicode(QStringConverter::Encoding codage, QByteArrayView octets) {
    QStringDecoder decodeur(codage, QStringDecoder::Flag::Stateless |
                                        QStringDecoder::Flag::ConvertInitialBom);
    // a lone last byte of UTF-16 comes out as U+FFFD: a broken character, not a silent loss
    return decodeur.decode(octets);
}

// UTF-8 checked a piece at a time: a character cut between two pieces is finished by the
// next one.
class ValidationUtf8 {
public:
    // False from the first byte that UTF-8 does not allow where it stands.
    bool ajouter(QByteArrayView piece) {
        const auto* o = reinterpret_cast<const unsigned char*>(piece.data());
        const qsizetype n = piece.size();
        for (qsizetype i = 0; i < n && m_valide; ++i) {
            const unsigned char c = o[i];
            if (m_restants > 0) {
                m_valide = c >= m_bas && c <= m_haut;
                m_bas = 0x80;
                m_haut = 0xBF;
                --m_restants;
                continue;
            }
            if (c < 0x80)
                continue;
            // the second byte's range rules out overlong forms, surrogates and what lies
            // past U+10FFFF
            if (c >= 0xC2 && c <= 0xDF) {
                m_restants = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_restants = 2;
                if (c == 0xE0)
                    m_bas = 0xA0;
                else if (c == 0xED)
                    m_haut = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                m_restants = 3;
                if (c == 0xF0)
                    m_bas = 0x90;
                else if (c == 0xF4)
                    m_haut = 0x8F;
            } else {
                m_valide = false;
            }
        }
        return m_valide;
    }
    // Valid, and no character left unfinished.
    bool finie() const { return m_valide && m_restants == 0; }

private:
    int m_restants = 0;                        // continuation bytes still to come
    unsigned char m_bas = 0x80, m_haut = 0xBF; // what the next one may be
    bool m_valide = true;
};

// The text of a large file is written once, from start to end: in pages of 2 MiB where the
// system offers them, it is faulted in hundreds of times, not hundreds of thousands.
void ConseillerGrandesPages(QString& texte) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr Grande = 2 * 1024 * 1024;
    const auto debut = reinterpret_cast<quintptr>(texte.data());
    const quintptr fin = debut + quintptr(texte.capacity()) * sizeof(char16_t);
    const quintptr premiere = (debut + Grande - 1) & ~(Grande - 1);
    if (fin > premiere + Grande)
        madvise(reinterpret_cast<void*>(premiere), (fin - premiere) & ~(Grande - 1), MADV_HUGEPAGE);
#else
    Q_UNUSED(texte);
#endif
}

} // namespace

qsizetype FinDeLigne(QStringView texte, qsizetype depuis) {
    const char16_t* d = texte.utf16();
    const qsizetype n = texte.size();
    qsizetype i = depuis;
    for (; i + balayage::UnitesParBloc <= n; i += balayage::UnitesParBloc) {
        const quint32 masque = balayage::PositionsUtf16(d + i, u'\r', u'\n');
        if (masque != 0)
            return i + balayage::PremiereUnite(masque);
    }
    // Four units at a time: the test is true exactly when one of them is below 0x0E,
    // which both line ends are; only then are the four looked at one by one.
    constexpr quint64 Un = 0x0001000100010001ULL;
    constexpr quint64 Hauts = 0x8000800080008000ULL;
    for (;;) {
        while (i + 4 <= n) {
            quint64 x;
            std::memcpy(&x, d + i, sizeof x);
            if (((x - Un * 0x0E) & ~x & Hauts) != 0)
                break;
            i += 4;
        }
        const qsizetype fin = qMin(i + 4, n);
        for (; i < fin; ++i)
            if (d[i] == u'\r' || d[i] == u'\n')
                return i;
        if (i >= n)
            return n;
    }
}

QString DecoderTexte(QByteArrayView octets) {
    qsizetype longueurMarque = 0;
    switch (MarqueDe(octets, longueurMarque)) {
    case Marque::Utf8:
        return DecoderUnicode(QStringConverter::Utf8, octets.sliced(longueurMarque));
    case Marque::Utf16Le:
        return DecoderUnicode(QStringConverter::Utf16LE, octets.sliced(longueurMarque));
    case Marque::Utf16Be:
        return DecoderUnicode(QStringConverter::Utf16BE, octets.sliced(longueurMarque));
    case Marque::Aucune:
        break;
    }
    return DecoderAnsi(octets);
}

DebutsDeLignes::DebutsDeLignes(qsizetype tailleAttendue) {
    // Lines are rarely shorter than this: the table is seldom moved as it grows, and what
    // is reserved and not used is never touched, so costs no memory.
    m_debuts.reserve(size_t(tailleAttendue / 16) + 2);
}

void DebutsDeLignes::ajouter(QByteArrayView piece) {
    const auto* o = reinterpret_cast<const unsigned char*>(piece.data());
    const qsizetype n = piece.size();
    if (n == 0)
        return;
    if (m_vus == 0)
        m_debuts.push_back(0);
    // A line starts after every LF, and after every CR that no LF follows.
    if (m_crEnSuspens && o[0] != '\n')
        m_debuts.push_back(m_vus);
    const auto fin = [&](qsizetype j) {
        if (o[j] == '\n') {
            m_debuts.push_back(m_vus + j + 1);
        } else if (j + 1 < n) {
            if (o[j + 1] != '\n')
                m_debuts.push_back(m_vus + j + 1);
        }
    };
    qsizetype k = 0;
    for (; k + balayage::OctetsParBloc <= n; k += balayage::OctetsParBloc) {
        quint32 masque = balayage::PositionsOctets(o + k, '\r', '\n');
        for (; masque != 0; masque &= masque - 1)
            fin(k + qCountTrailingZeroBits(masque));
    }
    for (; k < n; ++k)
        if (o[k] == '\r' || o[k] == '\n')
            fin(k);
    m_crEnSuspens = o[n - 1] == '\r';
    m_vus += n;
}

std::vector<qsizetype> DebutsDeLignes::finir() {
    // a line end that closes the text opens no line
    if (!m_debuts.empty() && m_debuts.back() == m_vus)
        m_debuts.pop_back();
    if (!m_debuts.empty())
        m_debuts.push_back(m_vus);
    return std::move(m_debuts);
}

Lignes Lignes::DepuisTexte(QString texte) {
    Lignes lignes;
    qsizetype nombre = 0;
    PourChaqueLigne(texte, [&](qsizetype, qsizetype) { ++nombre; });
    // counted first so that the table holds exactly one entry per line
    if (nombre > 0) {
        lignes.m_debuts.reserve(size_t(nombre) + 1);
        PourChaqueLigne(texte,
                        [&](qsizetype debut, qsizetype) { lignes.m_debuts.push_back(debut); });
        lignes.m_debuts.push_back(texte.size());
    }
    lignes.m_texte = std::move(texte);
    if (lignes.m_texte.capacity() > lignes.m_texte.size() + lignes.m_texte.size() / 8)
        lignes.m_texte.squeeze();
    return lignes;
}

Lignes Lignes::DepuisOctets(QByteArrayView octets) {
    return DepuisTexte(DecoderTexte(octets));
}

QStringView Lignes::at(qsizetype i) const {
    if (i < 0 || i >= size())
        throw ErreurIndex(i);
    return (*this)[i];
}

Lignes ChargerLignes(const QString& chemin) {
    QFile fichier;
    if (!OuvrirEnLecture(fichier, chemin))
        throw ErreurFichier::Ouverture(chemin);
    // pieces small enough for the allocator to reuse the same memory for each of them
    constexpr qsizetype Morceau = 64 * 1024;
    QByteArray octets(Morceau, Qt::Uninitialized);
    qint64 lus = fichier.read(octets.data(), Morceau);
    if (lus < 0)
        throw ErreurFichier::Lecture(chemin);
    octets.resize(lus);
    qsizetype longueurMarque = 0;
    QString texte;
    if (MarqueDe(octets, longueurMarque) == Marque::Aucune && AnsiSurUnOctet()) {
        // The common case, an ANSI file, is decoded a piece at a time straight into its
        // text: the bytes and the text are never both held whole.
        texte.reserve(qMax(fichier.size(), qint64(octets.size())));
        ConseillerGrandesPages(texte);
        // one byte per character: the lines are found in the bytes, half as many as the
        // text's, while they are at hand
        DebutsDeLignes debuts(texte.capacity());
        while (!octets.isEmpty()) {
            DecoderAnsi(octets, texte);
            debuts.ajouter(octets);
            octets.resize(Morceau);
            lus = fichier.read(octets.data(), Morceau);
            if (lus < 0)
                throw ErreurFichier::Lecture(chemin);
            octets.resize(lus);
        }
        fichier.close();
        Lignes lignes;
        lignes.m_texte = std::move(texte);
        lignes.m_debuts = debuts.finir();
        return lignes;
    } else {
        octets.append(fichier.readAll());
        if (fichier.error() != QFileDevice::NoError)
            throw ErreurFichier::Lecture(chemin);
        texte = DecoderTexte(octets);
    }
    fichier.close();
    // the bytes are no longer needed: free them before the lines are cut
    octets = QByteArray();
    return Lignes::DepuisTexte(std::move(texte));
}

namespace {

// Reads the start of the file at `chemin` in pieces that grow geometrically, so that a long
// first line costs linear time, until `assez` (given every byte read so far, where the new
// ones start, and whether the file is done) says it has what it wants, or the file ends.
// Raises ErreurFichier like ChargerLignes.
template <typename F> void LireLeDebut(const QString& chemin, F&& assez) {
    QFile fichier;
    if (!OuvrirEnLecture(fichier, chemin))
        throw ErreurFichier::Ouverture(chemin);
    QByteArray octets;
    qsizetype morceau = 64 * 1024;
    for (;;) {
        const qsizetype avant = octets.size();
        octets.resize(avant + morceau);
        const qint64 lus = fichier.read(octets.data() + avant, morceau);
        if (lus < 0)
            throw ErreurFichier::Lecture(chemin);
        octets.resize(avant + qsizetype(lus));
        const bool fin = lus == 0 || fichier.atEnd();
        if (assez(std::as_const(octets), avant, fin) || fin)
            return;
        morceau = octets.size();
    }
}

} // namespace

std::optional<QString> ChargerPremiereLigne(const QString& chemin) {
    std::optional<QString> premiere;
    LireLeDebut(chemin, [&](const QByteArray& octets, qsizetype, bool fin) {
        // A cut inside a character only spoils what follows the cut, and CR and LF never
        // stand inside another character: a line end found here is a true one.
        const QString texte = DecoderTexte(octets);
        const qsizetype finLigne = [&] {
            for (qsizetype i = 0; i < texte.size(); ++i)
                if (texte[i] == u'\r' || texte[i] == u'\n')
                    return i;
            return qsizetype(-1);
        }();
        if (finLigne >= 0)
            premiere = texte.left(finLigne);
        else if (fin && !texte.isEmpty())
            premiere = texte;
        return finLigne >= 0;
    });
    return premiere;
}

bool Utf8Valide(QByteArrayView octets) {
    ValidationUtf8 validation;
    validation.ajouter(octets);
    return validation.finie();
}

std::optional<Lignes> ChargerLignesUtf8(const QString& chemin) {
    QFile fichier;
    if (!OuvrirEnLecture(fichier, chemin))
        throw ErreurFichier::Ouverture(chemin);
    QByteArray octets = fichier.readAll();
    if (fichier.error() != QFileDevice::NoError)
        throw ErreurFichier::Lecture(chemin);
    fichier.close();
    qsizetype longueurMarque = 0;
    if (MarqueDe(octets, longueurMarque) != Marque::Aucune || !Utf8Valide(octets))
        return std::nullopt;
    QString texte = DecoderUnicode(QStringConverter::Utf8, octets);
    octets = QByteArray();
    return Lignes::DepuisTexte(std::move(texte));
}

std::optional<QString> ChargerPremiereLigneUtf8(const QString& chemin) {
    std::optional<QString> premiere;
    LireLeDebut(chemin, [&](const QByteArray& octets, qsizetype nouveaux, bool fin) {
        // CR and LF never stand inside another character of UTF-8
        qsizetype finLigne = -1;
        for (qsizetype i = nouveaux; i < octets.size() && finLigne < 0; ++i)
            if (octets[i] == '\r' || octets[i] == '\n')
                finLigne = i;
        if (finLigne < 0 && !fin)
            return false;
        qsizetype longueurMarque = 0;
        const QByteArrayView ligne =
            QByteArrayView(octets).first(finLigne >= 0 ? finLigne : octets.size());
        if (!octets.isEmpty() && MarqueDe(octets, longueurMarque) == Marque::Aucune &&
            Utf8Valide(ligne))
            premiere = DecoderUnicode(QStringConverter::Utf8, ligne);
        return true;
    });
    return premiere;
}

bool FichierUtf8SansMarque(const QString& chemin) {
    QFile fichier;
    if (!OuvrirEnLecture(fichier, chemin))
        throw ErreurFichier::Ouverture(chemin);
    constexpr qsizetype Morceau = 64 * 1024;
    QByteArray octets(Morceau, Qt::Uninitialized);
    ValidationUtf8 validation;
    for (bool premier = true;; premier = false) {
        const qint64 lus = fichier.read(octets.data(), Morceau);
        if (lus < 0)
            throw ErreurFichier::Lecture(chemin);
        if (lus == 0)
            break;
        const QByteArrayView piece(octets.constData(), lus);
        qsizetype longueurMarque = 0;
        // a file's first read brings its first bytes
        if (premier && MarqueDe(piece, longueurMarque) != Marque::Aucune)
            return false;
        if (!validation.ajouter(piece))
            return false;
    }
    return validation.finie();
}

} // namespace onde
